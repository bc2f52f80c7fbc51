/*
 * Serialises the graphics model into the JSON text that tests read. It walks the root's children
 * in creation order: figures become windows with their axes and controls, and dialogs become
 * dialog entries. Each axes entry lists its lines, images and surfaces. Small helpers map enums to
 * the description's texts and turn non-finite numbers into null. Shown limits, colour ranges and
 * display sizes come from axisLimits, colourRange and displayGrid, not from fields of the stored
 * state.
 */
#include "platform/graphics/describe.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/graphics/graphics.h"
#include "platform/graphics/model.h"
#include "platform/graphics/store.h"

namespace gfx {
namespace {

using nlohmann::json;

// JSON has no NaN or infinity, so number(NaN) gives null while number(2.5) gives 2.5.
json number(double x) { return std::isfinite(x) ? json(x) : json(nullptr); }
json pair(Range r) { return json::array({number(r.low), number(r.high)}); }
// Colour channels are written without the finite check that number applies.
json rgb(Rgb c) { return json::array({c.r, c.g, c.b}); }
json optionalPair(const std::optional<Range>& r) { return r ? pair(*r) : json(nullptr); }
const char* modeText(LimitMode m) { return m == LimitMode::Auto ? "auto" : "manual"; }
const char* scaleText(Scale s) { return s == Scale::Linear ? "linear" : "log"; }

// Any value not listed, including None, reaches the "none" return after the switch.
const char* styleText(LineStyle s) {
  switch (s) {
    case LineStyle::Solid:
      return "-";
    case LineStyle::Dashed:
      return "--";
    case LineStyle::Dotted:
      return ":";
    case LineStyle::DashDot:
      return "-.";
    case LineStyle::None:
      break;
  }
  return "none";
}

json describeLine(const Object& o) {
  const LineState& line = o.as<LineState>();
  json out{{"handle", o.handle},         {"points", line.count},           {"spec", line.spec},
           {"colour", rgb(line.colour)}, {"style", styleText(line.style)}, {"width", line.width},
           {"visible", o.visible}};
  // An empty line (count 0) gives null here instead of calling xAt.
  out["xFirst"] = line.count > 0 ? number(line.xAt(0)) : json(nullptr);
  out["xLast"] = line.count > 0 ? number(line.xAt(line.count - 1)) : json(nullptr);
  // yMin and yMax come from yRange and are null when the line has none.
  out["yMin"] = line.yRange ? number(line.yRange->low) : json(nullptr);
  out["yMax"] = line.yRange ? number(line.yRange->high) : json(nullptr);
  return out;
}

json describeGrid(const Object& o, const GridData& grid) {
  // The displayed rows and columns are reported beside the stored rows and cols.
  const DisplayGrid& display = displayGrid(o.handle);
  auto first = [](const std::vector<double>& v) {
    return v.empty() ? json(nullptr) : number(v.front());
  };
  auto last = [](const std::vector<double>& v) {
    return v.empty() ? json(nullptr) : number(v.back());
  };
  return json{{"handle", o.handle},          {"rows", grid.rows},
              {"cols", grid.cols},           {"xFirst", first(grid.x)},
              {"xLast", last(grid.x)},       {"yFirst", first(grid.y)},
              {"yLast", last(grid.y)},       {"colourRange", optionalPair(grid.finiteRange)},
              {"displayRows", display.rows}, {"displayCols", display.cols}};
}

json describeAxes(const Object& o) {
  const AxesState& a = o.as<AxesState>();
  // The limits are the shown ranges from axisLimits, and cLim comes from colourRange. The mode
  // fields only tell whether each was set by hand.
  json out{
      {"handle", o.handle},
      {"visible", o.visible},
      {"tile", a.tile ? json::array({a.tile->rows, a.tile->cols, a.tile->index}) : json(nullptr)},
      {"title", a.title},
      {"xLabel", a.x.label},
      {"yLabel", a.y.label},
      {"legend", a.legend},
      {"xLim", pair(axisLimits(o.handle, Axis::X))},
      {"yLim", pair(axisLimits(o.handle, Axis::Y))},
      {"zLim", pair(axisLimits(o.handle, Axis::Z))},
      {"xLimMode", modeText(a.x.mode)},
      {"yLimMode", modeText(a.y.mode)},
      {"zLimMode", modeText(a.z.mode)},
      {"xScale", scaleText(a.x.scale)},
      {"yScale", scaleText(a.y.scale)},
      {"fontSize", a.fontSize},
      {"hold", a.hold},
      {"yDirection", a.yDirection == YDirection::Normal ? "normal" : "reverse"},
      {"view", json::array({a.view.azimuth, a.view.elevation})},
      {"cLim", pair(colourRange(o.handle))},
      {"cLimMode", modeText(a.colourMode)}};
  json lines = json::array(), images = json::array(), surfaces = json::array();
  for (Handle child : o.children) {
    // Each handle in children is dereferenced without a check, so every listed child must be in
    // the store.
    const Object& c = *findObject(child);
    if (c.kind == ObjectKind::Line) lines.push_back(describeLine(c));
    if (c.kind == ObjectKind::Image) {
      const ImageState& image = c.as<ImageState>();
      // An image that is a picture gets only its handle and the picture flag, with no grid fields.
      json entry = image.picture ? json{{"handle", c.handle}} : describeGrid(c, image.grid);
      entry["picture"] = image.picture;
      images.push_back(std::move(entry));
    }
    // A child that is not a line, image or surface is left out of the description.
    if (c.kind == ObjectKind::Surface)
      surfaces.push_back(describeGrid(c, c.as<SurfaceState>().grid));
  }
  out["lines"] = std::move(lines);
  out["images"] = std::move(images);
  out["surfaces"] = std::move(surfaces);
  return out;
}

json stringValue(const rt::NumArray& value) {
  if (value.isCell()) {
    json items = json::array();
    // Items that are not text become empty strings, so list positions still match the control's
    // items.
    for (const auto& item : value.cells()) items.push_back(item.isText() ? item.toUtf8() : "");
    return items;
  }
  return value.isText() ? value.toUtf8() : "";
}

json describeControl(const Object& o) {
  const ControlState& c = o.as<ControlState>();
  const std::string style = getProperty(o.handle, "Style").toUtf8();
  // A text callback is written as is, a function value by its name, and anything else as null.
  json callback = c.callback.isText()       ? json(c.callback.toUtf8())
                  : c.callback.isFunction() ? json(c.callback.functionValue().name)
                                            : json(nullptr);
  return json{{"handle", o.handle},
              {"style", style},
              {"tag", o.tag},
              {"string", stringValue(c.string)},
              {"value", number(c.value)},
              {"visible", o.visible},
              {"background", rgb(c.background)},
              {"callback", std::move(callback)}};
}

json describeWindow(const Object& o) {
  const FigureState& f = o.as<FigureState>();
  json out{{"handle", o.handle},
           {"number", f.number ? json(*f.number) : json(nullptr)},
           {"kind", f.number ? "figure" : "window"},
           {"visible", o.visible},
           {"name", f.name},
           {"colourMap", f.colourMapName},
           {"zoom", f.zoom}};
  json axes = json::array(), controls = json::array();
  for (Handle child : o.children) {
    const Object& c = *findObject(child);
    if (c.kind == ObjectKind::Axes) axes.push_back(describeAxes(c));
    // Children that are neither axes nor controls are skipped.
    if (c.kind == ObjectKind::Control) controls.push_back(describeControl(c));
  }
  out["axes"] = std::move(axes);
  out["controls"] = std::move(controls);
  return out;
}

const char* dialogKindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Error:
      return "error";
    case DialogKind::Warning:
      return "warning";
    case DialogKind::Help:
      break;
  }
  // Any kind not listed, including Help, reaches this return.
  return "help";
}

json describeDialog(const Object& o) {
  const DialogState& d = o.as<DialogState>();
  return json{{"handle", o.handle}, {"kind", dialogKindName(d.kind)},
              {"title", d.title},   {"message", d.message},
              {"mode", d.mode},     {"visible", o.visible}};
}

}  // namespace

std::string describeModel() {
  const Object& root = rootObject();
  // currentFigure is optional, and an unset one is written as null.
  const auto& current = root.as<RootState>().currentFigure;
  json windows = json::array(), dialogs = json::array();
  for (Handle child : root.children) {
    const Object& o = *findObject(child);
    if (o.kind == ObjectKind::Figure) windows.push_back(describeWindow(o));
    if (o.kind == ObjectKind::Dialog) dialogs.push_back(describeDialog(o));
  }
  const json model{{"currentFigure", current ? json(*current) : json(nullptr)},
                   {"windows", std::move(windows)},
                   {"dialogs", std::move(dialogs)}};
  // dump(2) indents each nesting level by two spaces.
  return model.dump(2);
}

// The log is returned by value, so selections made later do not change the caller's vector.
std::vector<double> selectionLog() { return detail::store().selections; }

void clearSelectionLog() { detail::store().selections.clear(); }

}  // namespace gfx
