// Figures, tiles and axes; windows made from a layout and their controls; closing; properties and
// application data by handle.
#include <cmath>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/graphics/properties.h"
#include "platform/graphics/store.h"
#include "platform/runtime/pump.h"

namespace gfx {

using detail::changed;
using detail::fail;
using detail::findMutable;
using detail::handleText;
using detail::objectOf;
using detail::stateOf;

namespace {

// The largest 32-bit signed integer; selectFigure refuses figure numbers above it before casting
// them to int64_t.
constexpr double kLargestFigureNumber = 2147483647.0;

// Where tile `index` of a rows-by-cols grid lies in its figure, in normalized units, with room
// for ticks and labels around it.
Box tileBox(const Tile& t) {
  // Tiles count from 1 along the rows: in a 2-by-3 grid, index 5 gives row 4 / 3 = 1 and column 4
  // % 3 = 1, the middle of the lower row.
  const int row = (t.index - 1) / t.cols, col = (t.index - 1) % t.cols;
  const double width = 1.0 / t.cols, height = 1.0 / t.rows;
  // Row 0 is at the top, so y is measured down from 1. Each cell keeps 12% margins on the left and
  // bottom, and the box spans 80% of the width and 74% of the height: 2-by-3 index 5 gives x = 1/3
  // + 0.04, y = 0 + 0.06, size 0.267 by 0.37.
  return {col * width + 0.12 * width, 1.0 - (row + 1) * height + 0.12 * height, 0.8 * width,
          0.74 * height};
}

// Whether two tiles cover some common area of the figure (compared in whole numbers).
bool overlaps(const Tile& a, const Tile& b) {
  // Tiles are cross-multiplied by the other grid's size so the spans compare exactly. Column ac
  // covers [ac/a.cols, (ac+1)/a.cols), and two spans meet when each starts before the other ends.
  const int64_t ar = (a.index - 1) / a.cols, ac = (a.index - 1) % a.cols;
  const int64_t br = (b.index - 1) / b.cols, bc = (b.index - 1) % b.cols;
  // Example: the right half of a 1x2 grid (ac 1) against the lower left of a 2x2 grid (bc 0) gives
  // 1*2 < 1*2, false, so they do not overlap. A 1x1 tile overlaps every tile.
  const bool across = ac * b.cols < (bc + 1) * a.cols && bc * a.cols < (ac + 1) * b.cols;
  const bool down = ar * b.rows < (br + 1) * a.rows && br * a.rows < (ar + 1) * b.rows;
  return across && down;
}

// A tiled axes takes its position from its tile box, and an untiled one keeps AxesState's default
// position. Observers are not told here: callers announce the axes or pass it to setUp.
Object& makeAxes(Object& figure, std::optional<Tile> tile) {
  AxesState state;
  state.tile = tile;
  if (tile) state.position = tileBox(*tile);
  return detail::addObject(detail::newObjectHandle(), ObjectKind::Axes, figure.handle,
                           std::move(state));
}

// Refuses any handle that names an object other than a figure; `what` names the thing being made,
// for the message.
Object& figureOf(Handle handle, std::string_view what) {
  Object& object = objectOf(handle);
  if (object.kind != ObjectKind::Figure) {
    fail(std::string(what) + " needs a window; the graphics handle " + handleText(handle) + " is " +
         std::string(kindName(object.kind)) + ".");
  }
  return object;
}

// Applies the properties of an object being built, without telling observers yet; an object
// that refuses one is taken away again.
void setUp(Object& object, const PropertyList& properties) {
  // The handle is copied first because discard removes the object, and `object` must not be read
  // after that.
  const Handle handle = object.handle;
  try {
    // Property writes inside this scope reach no observers; the scope ends before announce.
    detail::QuietScope quiet;
    for (const auto& [name, value] : properties) detail::writeProperty(object, name, value);
  } catch (...) {
    // A refused property takes away the half-built object, and the error goes on to the caller, so
    // no object is left with only some of its properties.
    detail::discard(handle);
    throw;
  }
  // Observers hear of the new object once, with every property already in place.
  detail::announce(object);
}

// Matches the style word through detail::sameWord. An unknown word gives nullopt, which
// createControl turns into an error that lists the styles.
std::optional<ControlStyle> controlStyle(std::string_view style) {
  struct Named {
    std::string_view name;
    ControlStyle style;
  };
  static constexpr Named kStyles[] = {
      {"edit", ControlStyle::Edit},         {"popup", ControlStyle::Popup},
      {"checkbox", ControlStyle::CheckBox}, {"pushbutton", ControlStyle::PushButton},
      {"text", ControlStyle::StaticText},   {"frame", ControlStyle::Frame},
  };
  for (const auto& named : kStyles) {
    if (detail::sameWord(named.name, style)) return named.style;
  }
  return std::nullopt;
}

}  // namespace

Handle selectFigure(double number) {
  // The figure drawn before is finished: windows catch up with the model and repaint here, so
  // they never freeze during a run that computes for seconds between its figures.
  rt::pump();
  // Any existing object with this handle is looked up before the number checks, so an unnumbered
  // window's handle, which is not whole, still selects it. Only figures are accepted.
  if (const Object* existing = findObject(number)) {
    if (existing->kind != ObjectKind::Figure) {
      fail("The graphics handle " + handleText(number) + " is " +
           std::string(kindName(existing->kind)) + ", not a figure.");
    }
    detail::makeCurrentFigure(number);
    // Each selection of an existing figure is logged; resetModel clears the log.
    detail::store().selections.push_back(number);
    return number;
  }
  // Written negated so that NaN is refused too, since every comparison with NaN is false.
  if (!(number >= 1 && number <= kLargestFigureNumber && std::floor(number) == number)) {
    fail("Figure numbers are whole numbers from 1 to 2147483647; " + handleText(number) +
         " names no figure.");
  }
  return detail::newNumberedFigure(static_cast<int64_t>(number));
}

Handle currentFigure() {
  if (const auto current = stateOf<RootState>(detail::root()).currentFigure) return *current;
  // With no current figure, the lowest number no object uses is taken: with figures 1 and 3 open,
  // figure 2 is made.
  int64_t number = 1;
  while (findObject(static_cast<double>(number)) != nullptr) ++number;
  return detail::newNumberedFigure(number);
}

Handle currentAxes() {
  Object& figure = objectOf(currentFigure());
  if (const auto current = stateOf<FigureState>(figure).currentAxes) return *current;
  // The filling axes is a 1x1 tile, so any later tile() call overlaps it and replaces it.
  Object& axes = makeAxes(figure, Tile{1, 1, 1});
  detail::announce(axes);
  detail::makeCurrentAxes(figure, axes.handle);
  return axes.handle;
}

Handle tile(int rows, int cols, int index) {
  // At most 100 x 100 tiles, so rows * cols cannot overflow.
  if (rows < 1 || cols < 1 || rows > 100 || cols > 100 || index < 1 || index > rows * cols) {
    fail(
        "A tile needs 1 to 100 rows and columns and a tile number from 1 to rows x columns; "
        "got " +
        std::to_string(rows) + ", " + std::to_string(cols) + ", " + std::to_string(index) + ".");
  }
  const Tile wanted{rows, cols, index};
  Object& figure = objectOf(currentFigure());
  // Copied because removeObject below changes figure.children during the loop.
  const std::vector<Handle> children = figure.children;
  for (Handle child : children) {
    const Object& axes = objectOf(child);
    if (axes.kind != ObjectKind::Axes || !axes.as<AxesState>().tile) continue;
    const Tile& existing = *axes.as<AxesState>().tile;
    // A tile with the same rows, columns and index is reused as it is, without clearing. Axes made
    // by createAxes have no tile, so they are never matched or removed.
    if (existing == wanted) {
      detail::makeCurrentAxes(figure, child);
      return child;
    }
  }
  // A new tile takes the place of the tiles it overlaps.
  for (Handle child : children) {
    const Object& axes = objectOf(child);
    if (axes.kind == ObjectKind::Axes && axes.as<AxesState>().tile &&
        overlaps(*axes.as<AxesState>().tile, wanted)) {
      // Removes the overlapped axes with everything below it.
      detail::removeObject(child);
    }
  }
  Object& axes = makeAxes(figure, wanted);
  detail::announce(axes);
  detail::makeCurrentAxes(figure, axes.handle);
  return axes.handle;
}

void holdCurves(bool on) {
  Object& axes = objectOf(currentAxes());
  // Observers are told of the change under the property name "NextPlot".
  stateOf<AxesState>(axes).hold = on;
  changed(axes, "NextPlot");
}

Handle createWindow(const PropertyList& properties) {
  FigureState state;
  // Every new window starts with the jet colour map, which its properties may then replace.
  state.colourMap = jetColourMap();
  Object& window = detail::addObject(detail::newWindowHandle(), ObjectKind::Figure, kRootHandle,
                                     std::move(state));
  const Handle handle = window.handle;
  // If a property is refused, setUp discards the window and the error ends the call, so
  // makeCurrentFigure runs only for a window that was built.
  setUp(window, properties);
  detail::makeCurrentFigure(handle);
  return handle;
}

Handle createControl(Handle window, std::string_view style, const PropertyList& properties) {
  Object& owner = figureOf(window, "A control");
  const auto parsed = controlStyle(style);
  if (!parsed) {
    fail(
        "A control's style is one of \"edit\", \"popup\", \"checkbox\", \"pushbutton\", "
        "\"text\" or \"frame\"; got \"" +
        std::string(style) + "\".");
  }
  ControlState state;
  state.style = *parsed;
  // The background comes from the root's default before the properties are applied, so the given
  // properties can override it.
  state.background = stateOf<RootState>(detail::root()).defaultControlBackground;
  Object& control = detail::addObject(detail::newObjectHandle(), ObjectKind::Control, owner.handle,
                                      std::move(state));
  const Handle handle = control.handle;
  setUp(control, properties);
  return handle;
}

Handle createAxes(Handle window, const PropertyList& properties) {
  Object& owner = figureOf(window, "An axes");
  Object& axes = makeAxes(owner, std::nullopt);
  const Handle handle = axes.handle;
  setUp(axes, properties);
  // The new axes becomes the window's current axes whether or not that window is the current
  // figure.
  detail::makeCurrentAxes(objectOf(window), handle);
  return handle;
}

void closeWindow(Handle window) {
  const Object* object = findMutable(window);
  // A handle that names nothing returns quietly; dialogs pass the kind check below.
  if (object == nullptr) return;
  if (object->kind != ObjectKind::Figure && object->kind != ObjectKind::Dialog) {
    fail("Only windows can be closed; the graphics handle " + handleText(window) + " is " +
         std::string(kindName(object->kind)) + ".");
  }
  detail::removeObject(window);
}

void deleteObject(Handle object) { detail::removeObject(object); }

void resetModel() {
  // Copied because removing a window changes the root's children.
  const std::vector<Handle> windows = detail::root().children;
  for (Handle window : windows) detail::removeObject(window);
  auto& s = detail::store();
  s.selections.clear();
  s.keys.clear();
  s.pending.clear();
  // Zeroing the counters makes new handles start afresh; the reset RootState forgets the current
  // figure and the default control background.
  s.objectCounter = 0;
  s.windowCounter = 0;
  detail::root().state = RootState{};
  changed(detail::root(), "Reset");
}

void setProperty(Handle object, std::string_view name, const rt::NumArray& value) {
  detail::writeProperty(objectOf(object), name, value);
}

void setProperty(Handle object, std::string_view name, std::string_view text) {
  // Text and numbers are wrapped into an rt::NumArray and go through the same writeProperty.
  setProperty(object, name, rt::NumArray::text(text));
}

void setProperty(Handle object, std::string_view name, double number) {
  setProperty(object, name, rt::NumArray::scalar(number));
}

void setProperties(Handle object, const PropertyList& properties) {
  // No rollback: a refused property throws, and the ones before it stay written.
  for (const auto& [name, value] : properties) setProperty(object, name, value);
}

rt::NumArray getProperty(Handle object, std::string_view name) {
  return detail::readProperty(objectOf(object), name);
}

std::vector<std::string> propertyNames(Handle object) {
  return detail::propertyNamesOf(objectOf(object));
}

void setApplicationData(Handle object, std::string_view key, rt::NumArray value) {
  auto& data = objectOf(object).applicationData;
  // A key already present has its value replaced; otherwise the key is copied into a new string
  // and inserted.
  const auto it = data.find(key);
  if (it != data.end()) {
    it->second = std::move(value);
  } else {
    data.emplace(std::string(key), std::move(value));
  }
}

rt::NumArray applicationData(Handle object, std::string_view key) {
  const auto& data = objectOf(object).applicationData;
  const auto it = data.find(key);
  // A missing key gives a default-constructed rt::NumArray, the empty value; a stored value is
  // returned as a copy.
  return it == data.end() ? rt::NumArray() : it->second;
}

bool hasApplicationData(Handle object, std::string_view key) {
  return objectOf(object).applicationData.contains(key);
}

}  // namespace gfx
