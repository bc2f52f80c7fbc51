// Line plots and what the current axes shows around them: limits, titles, labels, legend, view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/colours.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/line_spec.h"
#include "platform/graphics/properties.h"
#include "platform/graphics/store.h"

namespace gfx {

using detail::changed;
using detail::fail;
using detail::objectOf;
using detail::stateOf;

namespace {

// A curve's values: real numbers in a row or a column (or nothing).
void checkCurveValues(const rt::NumArray& values, std::string_view axis) {
  values.require();
  if (!values.isReal() || !(values.isEmpty() || values.rows() == 1 || values.cols() == 1)) {
    fail("A line plot takes its " + std::string(axis) +
         " values as a row or column of real "
         "numbers; got " +
         (values.isReal() ? "a " + std::to_string(values.rows()) + "x" +
                                std::to_string(values.cols()) + " matrix."
                          : std::string(values.isComplex() ? "complex numbers."
                                                           : "a value that holds no numbers.")));
  }
}

struct Extent {
  std::optional<Range> range;
  std::optional<double> smallestPositive;
};

// The extremes of values[from, to): the first of equal values wins, so that zeros keep the sign
// of the first one met.
struct Extremes {
  double lo = INFINITY, hi = -INFINITY, positive = INFINITY;

  void take(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (v > 0) positive = std::min(positive, v);
  }
  // Folds in the extremes of the values that follow.
  void take(const Extremes& later) {
    lo = std::min(lo, later.lo);
    hi = std::max(hi, later.hi);
    positive = std::min(positive, later.positive);
  }
};

Extent extentOf(std::span<const double> values) {
  // A curve of a long source holds tens of millions of values and this runs on the program
  // thread: parts on all cores, joined in order, give what one pass gives.
  constexpr int64_t kPart = int64_t{1} << 18;
  const auto n = static_cast<int64_t>(values.size());
  const int64_t parts = (n + kPart - 1) / kPart;
  std::vector<Extremes> found(static_cast<size_t>(std::max<int64_t>(parts, 1)));
#pragma omp parallel for schedule(static) if (parts > 1)
  for (int64_t k = 0; k < parts; ++k) {
    Extremes part;  // not in `found` while it is written: neighbours there share cache lines
    for (int64_t i = k * kPart; i < std::min(n, (k + 1) * kPart); ++i) part.take(values[i]);
    found[static_cast<size_t>(k)] = part;
  }
  Extremes all;
  for (const Extremes& part : found) all.take(part);
  Extent e;
  if (all.lo <= all.hi) e.range = Range{all.lo, all.hi};
  if (std::isfinite(all.positive)) e.smallestPositive = all.positive;
  return e;
}

// Empties the axes unless curve hold is on.
void prepare(Object& axes) {
  if (!axes.as<AxesState>().hold) detail::clearAxes(axes);
}

void checkGroup(const CurveGroup& g) {
  checkCurveValues(g.y, "y");
  if (!g.x.isEmpty()) {
    checkCurveValues(g.x, "x");
    if (g.x.numel() != g.y.numel()) {
      fail("A line plot needs as many x values as y values; got " + std::to_string(g.x.numel()) +
           " and " + std::to_string(g.y.numel()) + ".");
    }
  }
  detail::parseLineSpec(g.spec);
}

// Adds a curve that checkGroup has accepted.
Handle addLine(Object& axes, const rt::NumArray& x, const rt::NumArray& y, std::string_view spec) {
  const detail::LineSpec parsed = detail::parseLineSpec(spec);

  LineState line;
  line.x = x.isEmpty() ? rt::NumArray() : x;
  line.y = y;
  line.count = y.numel();
  line.spec = std::string(spec);
  line.style = parsed.style;
  line.marker = parsed.marker;
  if (parsed.colour) {
    line.colour = *parsed.colour;
  } else {
    // Curves without a colour take the default colours in turn.
    int64_t earlier = 0;
    for (Handle child : axes.children) {
      const Object& o = objectOf(child);
      if (o.kind == ObjectKind::Line && o.as<LineState>().automaticColour) ++earlier;
    }
    const auto& colours = detail::defaultCurveColours();
    line.colour = colours[static_cast<size_t>(earlier) % colours.size()];
    line.automaticColour = true;
  }
  const Extent ys = extentOf(y.real());
  line.yRange = ys.range;
  line.smallestPositiveY = ys.smallestPositive;
  if (x.isEmpty()) {
    if (line.count > 0) {
      line.xRange = Range{1, static_cast<double>(line.count)};
      line.smallestPositiveX = 1;
    }
  } else {
    const Extent xs = extentOf(x.real());
    line.xRange = xs.range;
    line.smallestPositiveX = xs.smallestPositive;
  }
  Object& added =
      detail::addObject(detail::newObjectHandle(), ObjectKind::Line, axes.handle, std::move(line));
  detail::announce(added);
  return added.handle;
}

std::vector<Handle> plot(const std::vector<CurveGroup>& groups, bool logX) {
  Object& axes = objectOf(currentAxes());
  // Every curve is checked before anything is cleared, so a refused plot changes nothing.
  for (const CurveGroup& g : groups) checkGroup(g);
  prepare(axes);
  if (logX) {
    stateOf<AxesState>(axes).x.scale = Scale::Log;
    changed(axes, "XScale");
  }
  std::vector<Handle> lines;
  for (const CurveGroup& g : groups) lines.push_back(addLine(axes, g.x, g.y, g.spec));
  return lines;
}

void setLabel(std::string AxesState::*text, std::string_view aspect, const rt::NumArray& value,
              std::string_view what) {
  const std::string label = detail::labelText(value, what);
  Object& axes = objectOf(currentAxes());
  stateOf<AxesState>(axes).*text = label;
  changed(axes, aspect);
}

void setAxisLabel(AxisState AxesState::*axis, std::string_view aspect, const rt::NumArray& value) {
  const std::string label = detail::labelText(value, "An axis label");
  Object& axes = objectOf(currentAxes());
  (stateOf<AxesState>(axes).*axis).label = label;
  changed(axes, aspect);
}

}  // namespace

Handle linePlot(const rt::NumArray& y, std::string_view spec) {
  return plot({{rt::NumArray(), y, std::string(spec)}}, false).front();
}

Handle linePlot(const rt::NumArray& x, const rt::NumArray& y, std::string_view spec) {
  return plot({{x, y, std::string(spec)}}, false).front();
}

Handle linePlotLogX(const rt::NumArray& x, const rt::NumArray& y, std::string_view spec) {
  return plot({{x, y, std::string(spec)}}, true).front();
}

std::vector<Handle> linePlot(const std::vector<CurveGroup>& groups) { return plot(groups, false); }

void setAxisLimits(const std::vector<double>& limits) {
  if (limits.size() != 4 && limits.size() != 6) {
    fail("Axis limits take 4 values [x from, x to, y from, y to] or 6 with z added; got " +
         std::to_string(limits.size()) + ".");
  }
  Object& axes = objectOf(currentAxes());
  auto& state = stateOf<AxesState>(axes);
  AxisState* axis[] = {&state.x, &state.y, &state.z};
  static constexpr std::string_view kAspects[] = {"XLim", "YLim", "ZLim"};
  for (size_t i = 0; i < limits.size() / 2; ++i) {
    const double from = limits[2 * i], to = limits[2 * i + 1];
    // A pair that cannot be shown (the figure of a silent signal asks for [0, 0]) leaves the
    // axis fitted to its data instead of failing the drawing.
    if (std::isfinite(from) && std::isfinite(to) && from < to) {
      axis[i]->limits = {from, to};
      axis[i]->mode = LimitMode::Manual;
    } else {
      axis[i]->mode = LimitMode::Auto;
    }
    changed(axes, kAspects[i]);
  }
}

void setAxisLimits(const rt::NumArray& limits) {
  limits.require();
  if (!limits.isReal()) fail("Axis limits must be real numbers.");
  setAxisLimits(limits.realData());
}

void title(const rt::NumArray& text) { setLabel(&AxesState::title, "Title", text, "A title"); }
void title(std::string_view text) { title(rt::NumArray::text(text)); }
void xLabel(const rt::NumArray& text) { setAxisLabel(&AxesState::x, "XLabel", text); }
void xLabel(std::string_view text) { xLabel(rt::NumArray::text(text)); }
void yLabel(const rt::NumArray& text) { setAxisLabel(&AxesState::y, "YLabel", text); }
void yLabel(std::string_view text) { yLabel(rt::NumArray::text(text)); }

void legend(const std::vector<rt::NumArray>& texts) {
  std::vector<std::string> entries;
  entries.reserve(texts.size());
  for (const rt::NumArray& text : texts)
    entries.push_back(detail::labelText(text, "A legend text"));
  Object& axes = objectOf(currentAxes());
  stateOf<AxesState>(axes).legend = std::move(entries);
  changed(axes, "Legend");
}

void axisDirectionXY() {
  Object& axes = objectOf(currentAxes());
  stateOf<AxesState>(axes).yDirection = YDirection::Normal;
  changed(axes, "YDir");
}

void view(double azimuth, double elevation) {
  if (!std::isfinite(azimuth) || !std::isfinite(elevation)) {
    fail("A view takes a finite azimuth and elevation in degrees.");
  }
  Object& axes = objectOf(currentAxes());
  stateOf<AxesState>(axes).view = {azimuth, elevation};
  changed(axes, "View");
}

void colourLimits(double low, double high) {
  Object& axes = objectOf(currentAxes());
  auto& state = stateOf<AxesState>(axes);
  // As with axis limits, ends that cannot be used leave the automatic range in place.
  if (std::isfinite(low) && std::isfinite(high) && low <= high) {
    state.colourLimits = {low, high};
    state.colourMode = LimitMode::Manual;
  } else {
    state.colourMode = LimitMode::Auto;
  }
  changed(axes, "CLim");
}

}  // namespace gfx
