/*
 * Keeps, for each kind of graphics object, a table of named properties, each with a reader and an
 * optional writer, and routes reads, writes and name listings through them. tablesFor picks the
 * tables for a kind, and find searches them in order, ignoring letter case. readProperty calls the
 * reader. writeProperty checks that a writer exists, runs it, turns any Refusal thrown by the
 * value checkers into a message naming the property and the expected form, and then calls changed.
 * Readers build values through the small writing helpers. Writers parse their input through the
 * reading helpers, so one setter can both validate and store.
 */
#include "platform/graphics/properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>

#include "platform/graphics/colours.h"
#include "platform/graphics/store.h"

namespace gfx::detail {
namespace {

// A value the property cannot take; writeProperty turns it into the graphics error.
struct Refusal {
  // The phrase that completes "takes ..." in the message writeProperty builds, such as "a finite
  // number".
  std::string expected;
};

// Only writeProperty catches this, so the reading helpers that call it belong inside setters.
[[noreturn]] void refuse(std::string expected) { throw Refusal{std::move(expected)}; }

// --- Reading values -------------------------------------------------------------------------

std::string plainText(const rt::NumArray& v) {
  if (v.isText()) return v.toUtf8();
  // An empty numeric value is read as empty text, so writing [] clears a text property.
  if (v.isNumeric() && v.isEmpty()) return {};
  refuse("a text");
}

// One of `words` (letter case ignored), given back as spelled in `words`.
std::string_view oneOf(const rt::NumArray& v, std::initializer_list<std::string_view> words) {
  // Match ignores case but returns the spelling in `words`, so callers compare with the lowercase
  // literals. For example, "ON" gives "on".
  std::string expected;
  if (v.isText()) {
    const std::string text = v.toUtf8();
    for (std::string_view word : words) {
      if (sameWord(text, word)) return word;
    }
  }
  // Lists every choice for the message. For {"on", "off"} it builds "\"on\", \"off\"", so the
  // refusal reads one of "on", "off".
  for (std::string_view word : words) {
    expected += (expected.empty() ? "\"" : ", \"") + std::string(word) + "\"";
  }
  refuse("one of " + expected);
}

bool onOff(const rt::NumArray& v) { return oneOf(v, {"on", "off"}) == "on"; }

std::span<const double> realValues(const rt::NumArray& v, int64_t count, const char* expected) {
  // Only the element count is checked, not the shape, so a column [1; 2] passes where a pair is
  // asked for. Finiteness is left to the caller.
  if (!v.isReal() || v.numel() != count) refuse(expected);
  return v.real();
}

double finiteNumber(const rt::NumArray& v) {
  const double x = realValues(v, 1, "a finite number")[0];
  // NaN and infinities are refused. realValues does not check them.
  if (!std::isfinite(x)) refuse("a finite number");
  return x;
}

double positiveNumber(const rt::NumArray& v) {
  const auto x = realValues(v, 1, "a positive number");
  // Written as a negated test so that NaN, for which every comparison is false, is refused too.
  if (!(std::isfinite(x[0]) && x[0] > 0)) refuse("a positive number");
  return x[0];
}

// Strictly increasing: [0 0] is refused here, while orderedPair below accepts [2 2].
Range increasingPair(const rt::NumArray& v) {
  constexpr const char* expected = "two increasing finite numbers [from, to]";
  const auto x = realValues(v, 2, expected);
  if (!(std::isfinite(x[0]) && std::isfinite(x[1]) && x[0] < x[1])) refuse(expected);
  return {x[0], x[1]};
}

Range orderedPair(const rt::NumArray& v) {
  constexpr const char* expected = "two finite numbers [low, high] with low <= high";
  const auto x = realValues(v, 2, expected);
  if (!(std::isfinite(x[0]) && std::isfinite(x[1]) && x[0] <= x[1])) refuse(expected);
  return {x[0], x[1]};
}

Rgb colour(const rt::NumArray& v) {
  constexpr const char* expected =
      "a colour name (\"white\", \"red\", ...), a colour letter or a row [red green blue] of "
      "values from 0 to 1";
  // A text is tried as a full colour name first, then as a single letter. Any other text is
  // refused without trying the numeric form.
  if (v.isText()) {
    const std::string text = v.toUtf8();
    if (auto named = colourFromName(text)) return *named;
    if (text.size() == 1) {
      if (auto lettered = colourFromLetter(text[0])) return *lettered;
    }
    refuse(expected);
  }
  const auto x = realValues(v, 3, expected);
  for (double c : x) {
    // The negated range test also refuses NaN.
    if (!(c >= 0 && c <= 1)) refuse(expected);
  }
  return {x[0], x[1], x[2]};
}

Box box(const rt::NumArray& v) {
  constexpr const char* expected =
      "four finite numbers [left, bottom, width, height] with width and height not negative";
  const auto x = realValues(v, 4, expected);
  for (double c : x) {
    if (!std::isfinite(c)) refuse(expected);
  }
  // Width and height may be zero but not negative. Left and bottom may be any finite value.
  if (x[2] < 0 || x[3] < 0) refuse(expected);
  return {x[0], x[1], x[2], x[3]};
}

std::string units(const rt::NumArray& v) {
  return std::string(
      oneOf(v, {"pixels", "normalized", "inches", "centimeters", "points", "characters"}));
}

// Finiteness is not checked here. Callers decide validity by looking the handle up.
Handle handleValue(const rt::NumArray& v) { return realValues(v, 1, "a graphics handle")[0]; }

// --- Writing values ---------------------------------------------------------------------------

rt::NumArray text(std::string_view s) { return rt::NumArray::text(s); }
// The writers below turn model values back into runtime arrays, in the spellings the matching
// readers accept.
rt::NumArray onOffText(bool on) { return text(on ? "on" : "off"); }
rt::NumArray number(double x) { return rt::NumArray::scalar(x); }
rt::NumArray pair(Range r) { return rt::NumArray::row({r.low, r.high}); }
rt::NumArray colourRow(Rgb c) { return rt::NumArray::row({c.r, c.g, c.b}); }
rt::NumArray boxRow(const Box& b) { return rt::NumArray::row({b[0], b[1], b[2], b[3]}); }
rt::NumArray modeText(LimitMode m) { return text(m == LimitMode::Auto ? "auto" : "manual"); }
rt::NumArray scaleText(Scale s) { return text(s == Scale::Linear ? "linear" : "log"); }
LimitMode mode(const rt::NumArray& v) {
  return oneOf(v, {"auto", "manual"}) == "auto" ? LimitMode::Auto : LimitMode::Manual;
}
Scale scale(const rt::NumArray& v) {
  // The run's frequency-axis texts: "Lin" and "Linear" give a linear axis, "Log" a logarithmic.
  return oneOf(v, {"linear", "lin", "log"}) == "log" ? Scale::Log : Scale::Linear;
}
rt::NumArray handles(const std::vector<Handle>& list) {
  // An empty list gives the default empty array rather than a zero-length column.
  return list.empty() ? rt::NumArray() : rt::NumArray::column(list);
}
// With no handle, the property reads as the empty value.
rt::NumArray optionalHandle(std::optional<Handle> h) { return h ? number(*h) : rt::NumArray(); }

rt::NumArray coordinatesRow(const GridData& grid, bool x) {
  return rt::NumArray::row(x ? grid.x : grid.y);
}

// Any kind other than Image is read as a surface. Only the grid tables and gridValues call this,
// and those serve only images and surfaces.
const GridData& gridOf(const Object& o) {
  return o.kind == ObjectKind::Image ? o.as<ImageState>().grid : o.as<SurfaceState>().grid;
}

// --- Tables -------------------------------------------------------------------------------

struct Property {
  // Matched against requested names ignoring case. Its own spelling is what messages and name
  // listings show.
  std::string_view name;
  // Captureless lambdas in the tables convert to these plain function pointers.
  rt::NumArray (*get)(const Object&);
  void (*set)(Object&, const rt::NumArray&);  // nullptr: read-only
};

// The mutable state accessor that setters use. Getters read through the const `as`.
template <typename State>
State& st(Object& o) {
  return stateOf<State>(o);
}

// Shared by every kind except Root, which has its own Type, Parent and Children and no Tag or
// Visible.
const std::vector<Property> kCommon{
    {"Type", [](const Object& o) { return text(kindName(o.kind)); }, nullptr},
    {"Parent", [](const Object& o) { return number(o.parent); }, nullptr},
    {"Children", [](const Object& o) { return handles(o.children); }, nullptr},
    {"Tag", [](const Object& o) { return text(o.tag); },
     [](Object& o, const rt::NumArray& v) { o.tag = plainText(v); }},
    {"Visible", [](const Object& o) { return onOffText(o.visible); },
     [](Object& o, const rt::NumArray& v) { o.visible = onOff(v); }},
};

const std::vector<Property> kRoot{
    {"Type", [](const Object&) { return text("root"); }, nullptr},
    {"Parent", [](const Object&) { return rt::NumArray(); }, nullptr},
    {"Children", [](const Object& o) { return handles(o.children); }, nullptr},
    {"CurrentFigure",
     [](const Object& o) { return optionalHandle(o.as<RootState>().currentFigure); },
     [](Object&, const rt::NumArray& v) {
       // The setter ignores its own object and works through the figure handle. It accepts only a
       // handle that resolves to a figure.
       const Object* figure = findObject(handleValue(v));
       if (figure == nullptr || figure->kind != ObjectKind::Figure)
         refuse("the handle of a figure");
       makeCurrentFigure(figure->handle);
     }},
    {"defaultUicontrolBackgroundColor",
     [](const Object& o) { return colourRow(o.as<RootState>().defaultControlBackground); },
     [](Object& o, const rt::NumArray& v) {
       st<RootState>(o).defaultControlBackground = colour(v);
     }},
};

const std::vector<Property> kFigure{
    {"Number",
     [](const Object& o) {
       const auto& n = o.as<FigureState>().number;
       // A figure without a number reads as the empty value.
       return n ? number(static_cast<double>(*n)) : rt::NumArray();
     },
     nullptr},
    {"Name", [](const Object& o) { return text(o.as<FigureState>().name); },
     [](Object& o, const rt::NumArray& v) { st<FigureState>(o).name = plainText(v); }},
    {"Color", [](const Object& o) { return colourRow(o.as<FigureState>().colour); },
     [](Object& o, const rt::NumArray& v) { st<FigureState>(o).colour = colour(v); }},
    {"Position", [](const Object& o) { return boxRow(o.as<FigureState>().position); },
     [](Object& o, const rt::NumArray& v) {
       auto& state = st<FigureState>(o);
       state.position = box(v);
       // Set on every successful write, even if the box equals the old one.
       state.positionGiven = true;
     }},
    {"Units", [](const Object& o) { return text(o.as<FigureState>().units); },
     [](Object& o, const rt::NumArray& v) { st<FigureState>(o).units = units(v); }},
    {"Resize", [](const Object& o) { return onOffText(o.as<FigureState>().resizable); },
     [](Object& o, const rt::NumArray& v) { st<FigureState>(o).resizable = onOff(v); }},
    {"Colormap",
     [](const Object& o) {
       // Packs the map column by column into an n by 3 matrix. Entries (r1,g1,b1) and (r2,g2,b2)
       // give values [r1 r2 g1 g2 b1 b2], so each row of the result is one colour.
       const auto& map = o.as<FigureState>().colourMap;
       const auto n = static_cast<int64_t>(map.size());
       std::vector<double> values(map.size() * 3);
       for (size_t i = 0; i < map.size(); ++i) {
         values[i] = map[i].r;
         values[i + map.size()] = map[i].g;
         values[i + 2 * map.size()] = map[i].b;
       }
       return rt::NumArray::matrix(n, 3, std::move(values));
     },
     [](Object& o, const rt::NumArray& v) {
       constexpr const char* expected = "a matrix of rows [red green blue] with values 0 to 1";
       // At least one row is required, so an empty map is refused.
       if (!v.isReal() || v.cols() != 3 || v.rows() < 1) refuse(expected);
       const auto x = v.real();
       const auto n = static_cast<size_t>(v.rows());
       std::vector<Rgb> map(n);
       // Reads the same column-by-column layout the getter writes. The map is built locally, so a
       // bad value refuses before the figure's old map is touched.
       for (size_t i = 0; i < n; ++i) {
         map[i] = {x[i], x[i + n], x[i + 2 * n]};
         for (double c : {map[i].r, map[i].g, map[i].b}) {
           if (!(c >= 0 && c <= 1)) refuse(expected);
         }
       }
       auto& figure = st<FigureState>(o);
       figure.colourMap = std::move(map);
       // Any map written here is marked "custom", whatever its values.
       figure.colourMapName = "custom";
     }},
    {"CurrentAxes", [](const Object& o) { return optionalHandle(o.as<FigureState>().currentAxes); },
     [](Object& o, const rt::NumArray& v) {
       const Object* axes = findObject(handleValue(v));
       // The axes must be a direct child of this figure, not merely some axes.
       if (axes == nullptr || axes->kind != ObjectKind::Axes || axes->parent != o.handle) {
         refuse("the handle of an axes in this figure");
       }
       makeCurrentAxes(o, axes->handle);
     }},
};

// The limits, mode and scale properties of one axis.
template <AxisState AxesState::*member, Axis axis>
void addAxisProperties(std::vector<Property>& table, std::string_view lim, std::string_view limMode,
                       std::string_view scaleName, std::string_view labelName) {
  // Limits are read through axisLimits, not from the stored a.limits.
  table.push_back({lim, [](const Object& o) { return pair(axisLimits(o.handle, axis)); },
                   [](Object& o, const rt::NumArray& v) {
                     auto& a = st<AxesState>(o).*member;
                     a.limits = increasingPair(v);
                     // Writing limits always switches the axis to manual mode.
                     a.mode = LimitMode::Manual;
                   }});
  table.push_back({limMode,
                   [](const Object& o) { return modeText((o.as<AxesState>().*member).mode); },
                   [](Object& o, const rt::NumArray& v) {
                     // Turning auto leaves the stored limits as they were. Only the auto-to-manual
                     // switch copies the current range.
                     const LimitMode wanted = mode(v);
                     auto& a = st<AxesState>(o).*member;
                     // Turning manual keeps the range shown now.
                     if (wanted == LimitMode::Manual && a.mode == LimitMode::Auto) {
                       a.limits = axisLimits(o.handle, axis);
                     }
                     a.mode = wanted;
                   }});
  // An empty scale name adds no scale property; the Z axis uses this.
  if (!scaleName.empty()) {
    table.push_back(
        {scaleName, [](const Object& o) { return scaleText((o.as<AxesState>().*member).scale); },
         [](Object& o, const rt::NumArray& v) { (st<AxesState>(o).*member).scale = scale(v); }});
  }
  table.push_back({labelName,
                   [](const Object& o) { return text((o.as<AxesState>().*member).label); },
                   [](Object& o, const rt::NumArray& v) {
                     (st<AxesState>(o).*member).label = labelText(v, "An axis label");
                   }});
}

std::vector<Property> makeAxesTable() {
  // Built once by tablesFor, because the axis entries need addAxisProperties.
  std::vector<Property> table{
      {"Title", [](const Object& o) { return text(o.as<AxesState>().title); },
       [](Object& o, const rt::NumArray& v) { st<AxesState>(o).title = labelText(v, "A title"); }},
      {"FontSize", [](const Object& o) { return number(o.as<AxesState>().fontSize); },
       [](Object& o, const rt::NumArray& v) { st<AxesState>(o).fontSize = positiveNumber(v); }},
      {"CLim", [](const Object& o) { return pair(colourRange(o.handle)); },
       [](Object& o, const rt::NumArray& v) {
         auto& a = st<AxesState>(o);
         // Equal low and high are accepted, such as [3 3], unlike the axis limits.
         a.colourLimits = orderedPair(v);
         a.colourMode = LimitMode::Manual;
       }},
      {"CLimMode", [](const Object& o) { return modeText(o.as<AxesState>().colourMode); },
       [](Object& o, const rt::NumArray& v) {
         const LimitMode wanted = mode(v);
         auto& a = st<AxesState>(o);
         // Mirrors the axis mode setter: switching to manual freezes the range colourRange gives
         // now.
         if (wanted == LimitMode::Manual && a.colourMode == LimitMode::Auto) {
           a.colourLimits = colourRange(o.handle);
         }
         a.colourMode = wanted;
       }},
      {"YDir",
       [](const Object& o) {
         return text(o.as<AxesState>().yDirection == YDirection::Normal ? "normal" : "reverse");
       },
       [](Object& o, const rt::NumArray& v) {
         st<AxesState>(o).yDirection =
             oneOf(v, {"normal", "reverse"}) == "normal" ? YDirection::Normal : YDirection::Reverse;
       }},
      {"View",
       [](const Object& o) {
         const View& view = o.as<AxesState>().view;
         return rt::NumArray::row({view.azimuth, view.elevation});
       },
       [](Object& o, const rt::NumArray& v) {
         // realValues checks only the count. Finiteness is tested next, with the same message.
         const auto x = realValues(v, 2, "two finite numbers [azimuth, elevation] in degrees");
         if (!std::isfinite(x[0]) || !std::isfinite(x[1])) {
           refuse("two finite numbers [azimuth, elevation] in degrees");
         }
         st<AxesState>(o).view = {x[0], x[1]};
       }},
      {"NextPlot", [](const Object& o) { return text(o.as<AxesState>().hold ? "add" : "replace"); },
       [](Object& o, const rt::NumArray& v) {
         // "add" keeps what is on the axes, as hold; "replace" does not.
         st<AxesState>(o).hold = oneOf(v, {"add", "replace"}) == "add";
       }},
      {"Position", [](const Object& o) { return boxRow(o.as<AxesState>().position); },
       [](Object& o, const rt::NumArray& v) { st<AxesState>(o).position = box(v); }},
      {"Units", [](const Object& o) { return text(o.as<AxesState>().units); },
       [](Object& o, const rt::NumArray& v) { st<AxesState>(o).units = units(v); }},
  };
  // Appended after the fixed entries, so these names come later in propertyNamesOf.
  addAxisProperties<&AxesState::x, Axis::X>(table, "XLim", "XLimMode", "XScale", "XLabel");
  addAxisProperties<&AxesState::y, Axis::Y>(table, "YLim", "YLimMode", "YScale", "YLabel");
  addAxisProperties<&AxesState::z, Axis::Z>(table, "ZLim", "ZLimMode", "", "ZLabel");
  return table;
}

const std::vector<Property> kLine{
    {"Color", [](const Object& o) { return colourRow(o.as<LineState>().colour); },
     [](Object& o, const rt::NumArray& v) {
       auto& line = st<LineState>(o);
       line.colour = colour(v);
       // An explicit colour stops the line's colour from being chosen automatically.
       line.automaticColour = false;
     }},
    {"LineStyle",
     [](const Object& o) {
       // None breaks out to the shared "none" return, which also covers any value the switch does
       // not list.
       switch (o.as<LineState>().style) {
         case LineStyle::Solid:
           return text("-");
         case LineStyle::Dashed:
           return text("--");
         case LineStyle::Dotted:
           return text(":");
         case LineStyle::DashDot:
           return text("-.");
         case LineStyle::None:
           break;
       }
       return text("none");
     },
     [](Object& o, const rt::NumArray& v) {
       // The five spellings map in order to the five styles. Anything else is refused with all
       // five listed.
       const std::string_view s = oneOf(v, {"-", "--", ":", "-.", "none"});
       st<LineState>(o).style = s == "-"    ? LineStyle::Solid
                                : s == "--" ? LineStyle::Dashed
                                : s == ":"  ? LineStyle::Dotted
                                : s == "-." ? LineStyle::DashDot
                                            : LineStyle::None;
     }},
    {"LineWidth", [](const Object& o) { return number(o.as<LineState>().width); },
     [](Object& o, const rt::NumArray& v) { st<LineState>(o).width = positiveNumber(v); }},
    {"XData",
     [](const Object& o) {
       const auto& line = o.as<LineState>();
       // XData is rebuilt through xAt for each of the count points. YData is returned as stored.
       std::vector<double> x(static_cast<size_t>(line.count));
       for (int64_t i = 0; i < line.count; ++i) x[static_cast<size_t>(i)] = line.xAt(i);
       return rt::NumArray::row(std::move(x));
     },
     nullptr},
    {"YData", [](const Object& o) { return o.as<LineState>().y; }, nullptr},
};

// The values of an image or surface as the model keeps them: the full data while it is held, or
// the display copy when that holds every row and column (small data is kept whole). A large one
// that has settled keeps only a reduced copy, and a large reduced matrix never had more than its
// display grids: their values are not the data.
rt::NumArray gridValues(const Object& o) {
  // This local refuse shadows the file's helper and reports through fail directly, since getters
  // run outside writeProperty's catch.
  const GridData& grid = gridOf(o);
  const auto refuse = [&](const std::string& kept) {
    fail("The values of the " + std::string(kindName(o.kind)) + " (" + std::to_string(grid.rows) +
         " by " + std::to_string(grid.cols) + ") are kept only as " + kept +
         ", and cannot be read back.");
  };
  // Full data still held is returned whole before any display copy is considered.
  if (const auto* full = std::get_if<rt::NumArray>(&grid.pending)) return *full;
  if (std::holds_alternative<std::shared_ptr<const ReducedImage>>(grid.pending)) {
    refuse("display copies reduced as they were computed");
  }
  const DisplayGrid& display = *grid.display;
  // The display copy is given back only when it is full size. For example, a 100 by 200 grid shown
  // as 50 by 100 is refused.
  if (display.rows != grid.rows || display.cols != grid.cols) {
    refuse("a reduced display copy once drawn");
  }
  // The display values are copied into a new matrix of the display's size.
  return rt::NumArray::matrix(display.rows, display.cols,
                              std::vector<double>(display.values.begin(), display.values.end()));
}

const std::vector<Property> kGrid{
    {"XData", [](const Object& o) { return coordinatesRow(gridOf(o), true); }, nullptr},
    {"YData", [](const Object& o) { return coordinatesRow(gridOf(o), false); }, nullptr},
    // A surface is coloured by its heights.
    {"CData", gridValues, nullptr},
};

// Added after kGrid, so a surface has XData, YData and CData plus ZData, and both CData and ZData
// read the same values.
const std::vector<Property> kSurface{
    {"ZData", gridValues, nullptr},
};

std::string_view styleName(ControlStyle style) {
  switch (style) {
    case ControlStyle::Edit:
      return "edit";
    case ControlStyle::Popup:
      return "popup";
    case ControlStyle::CheckBox:
      return "checkbox";
    case ControlStyle::PushButton:
      return "pushbutton";
    case ControlStyle::StaticText:
      return "text";
    case ControlStyle::Frame:
      return "frame";
  }
  // Reached only for a style value the switch does not list.
  return "control";
}

const std::vector<Property> kControl{
    {"Style", [](const Object& o) { return text(styleName(o.as<ControlState>().style)); }, nullptr},
    {"String", [](const Object& o) { return o.as<ControlState>().string; },
     [](Object& o, const rt::NumArray& v) {
       constexpr const char* expected = "a text or a list of texts";
       // Each cell must be text or the empty numeric value. The list is then stored whole, still
       // as a cell.
       if (v.isCell()) {
         for (const auto& item : v.cells()) {
           if (!item.isText() && !(item.isNumeric() && item.isEmpty())) refuse(expected);
         }
         st<ControlState>(o).string = v;
       } else if (v.isText() || (v.isNumeric() && v.isEmpty())) {
         // An empty numeric value is stored as empty text, so the property reads back as text.
         st<ControlState>(o).string = v.isText() ? v : rt::NumArray::text("");
       } else {
         refuse(expected);
       }
     }},
    {"Value", [](const Object& o) { return number(o.as<ControlState>().value); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).value = finiteNumber(v); }},
    {"Callback", [](const Object& o) { return o.as<ControlState>().callback; },
     [](Object& o, const rt::NumArray& v) {
       // A text, a function value or the empty value is stored as given. Nothing here checks that
       // a named handler exists.
       if (!(v.isText() || v.isFunction() || (v.isNumeric() && v.isEmpty()))) {
         refuse("the text naming its handler, a function value or the empty value");
       }
       st<ControlState>(o).callback = v;
     }},
    {"BackgroundColor", [](const Object& o) { return colourRow(o.as<ControlState>().background); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).background = colour(v); }},
    {"ForegroundColor", [](const Object& o) { return colourRow(o.as<ControlState>().foreground); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).foreground = colour(v); }},
    {"Position", [](const Object& o) { return boxRow(o.as<ControlState>().position); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).position = box(v); }},
    {"Units", [](const Object& o) { return text(o.as<ControlState>().units); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).units = units(v); }},
    {"Enable", [](const Object& o) { return onOffText(o.as<ControlState>().enabled); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).enabled = onOff(v); }},
    {"FontSize", [](const Object& o) { return number(o.as<ControlState>().fontSize); },
     [](Object& o, const rt::NumArray& v) { st<ControlState>(o).fontSize = positiveNumber(v); }},
    {"HorizontalAlignment", [](const Object& o) { return text(o.as<ControlState>().alignment); },
     [](Object& o, const rt::NumArray& v) {
       // Stored in the list's lowercase spelling, whatever case was written.
       st<ControlState>(o).alignment = std::string(oneOf(v, {"left", "center", "right"}));
     }},
};

const std::vector<Property> kDialog{
    {"Name", [](const Object& o) { return text(o.as<DialogState>().title); },
     [](Object& o, const rt::NumArray& v) { st<DialogState>(o).title = plainText(v); }},
    {"String", [](const Object& o) { return text(o.as<DialogState>().message); },
     [](Object& o, const rt::NumArray& v) {
       // Takes a text or a list of texts, joined into lines by labelText.
       st<DialogState>(o).message = labelText(v, "A dialog message");
     }},
};

// The tables that apply to an object, searched in order.
std::vector<const std::vector<Property>*> tablesFor(ObjectKind kind) {
  // Built on the first call and then reused. Initialising a local static like this is thread-safe
  // in standard C++.
  static const std::vector<Property> axes = makeAxesTable();
  switch (kind) {
    case ObjectKind::Root:
      return {&kRoot};
    case ObjectKind::Figure:
      return {&kCommon, &kFigure};
    case ObjectKind::Axes:
      return {&kCommon, &axes};
    case ObjectKind::Line:
      return {&kCommon, &kLine};
    case ObjectKind::Image:
      return {&kCommon, &kGrid};
    case ObjectKind::Surface:
      // Tables are searched in this order and the first match wins, so kCommon entries come first
      // for every kind except Root.
      return {&kCommon, &kGrid, &kSurface};
    case ObjectKind::Control:
      return {&kCommon, &kControl};
    case ObjectKind::Dialog:
      return {&kCommon, &kDialog};
  }
  // A kind not listed gets no tables, so every name lookup on it fails.
  return {};
}

const Property& find(const Object& object, std::string_view name) {
  for (const auto* table : tablesFor(object.kind)) {
    for (const Property& p : *table) {
      // Case is ignored, so "xlim" finds "XLim".
      if (sameWord(p.name, name)) return p;
    }
  }
  // Lists no alternatives. propertyNamesOf gives the names that would match.
  fail("There is no property \"" + std::string(name) + "\" on " +
       (object.kind == ObjectKind::Root
            ? std::string("the root object")
            : "an object of the kind " + std::string(kindName(object.kind))) +
       ".");
}

}  // namespace

bool sameWord(std::string_view a, std::string_view b) {
  // Sizes are compared first. Each char is cast to unsigned char before tolower, as the standard
  // function requires, so bytes above 127 are handled without undefined behaviour.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

std::string labelText(const rt::NumArray& value, std::string_view what) {
  value.require();
  if (value.isText()) return value.toUtf8();
  if (value.isNumeric() && value.isEmpty()) return {};
  // A cell joins its items with newlines, and an empty numeric item gives an empty line. For
  // example, {"a", [], "b"} gives "a\n\nb".
  if (value.isCell()) {
    std::string lines;
    bool allTexts = true;
    // Stops at the first item that is neither text nor empty. The partial text is then dropped and
    // the call falls through to fail.
    for (size_t i = 0; i < value.cells().size() && allTexts; ++i) {
      const rt::NumArray& line = value.cells()[i];
      allTexts = line.isText() || (line.isNumeric() && line.isEmpty());
      if (i > 0) lines += '\n';
      if (line.isText()) lines += line.toUtf8();
    }
    if (allTexts) return lines;
  }
  fail(std::string(what) + " must be a text or a list of texts.");
}

void writeProperty(Object& object, std::string_view name, const rt::NumArray& value) {
  const Property& property = find(object, name);
  // Read-only is reported before the value is checked, so such a property is refused whatever is
  // written.
  if (property.set == nullptr) {
    fail("The property \"" + std::string(property.name) + "\" of an object of the kind " +
         std::string(kindName(object.kind)) + " can be read but not set.");
  }
  value.require();
  // Only a Refusal is caught here. Any other exception from the setter passes through unchanged.
  try {
    property.set(object, value);
  } catch (const Refusal& refusal) {
    // Uses the table's spelling of the name. Writing "linewidth" with a bad value reports
    // "LineWidth" and the expected phrase.
    fail("The property \"" + std::string(property.name) + "\" of an object of the kind " +
         std::string(kindName(object.kind)) + " takes " + refusal.expected + ".");
  }
  // Reached only after the setter returns, so a refused value does not count as a change.
  changed(object, property.name);
}

rt::NumArray readProperty(const Object& object, std::string_view name) {
  // The getter gets the object itself, so per-kind state is read from the same object the name was
  // found on.
  return find(object, name).get(object);
}

std::vector<std::string> propertyNamesOf(const Object& object) {
  std::vector<std::string> names;
  // Names come in table order, common properties first, which is the order find searches.
  for (const auto* table : tablesFor(object.kind)) {
    for (const Property& p : *table) names.emplace_back(p.name);
  }
  return names;
}

}  // namespace gfx::detail
