// The ranges an axes shows: manual limits as set, automatic ones fitted to the data.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/grid_data.h"
#include "platform/graphics/model.h"
#include "platform/graphics/store.h"

namespace gfx {
namespace {

using detail::objectOf;

// Grows [low, high] to take in a range.
struct Span {
  // The span starts inverted (low +inf, high -inf), so a span that took no range reports empty,
  // and min and max need no special first case.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void take(const std::optional<Range>& r) {
    if (!r) return;
    low = std::min(low, r->low);
    high = std::max(high, r->high);
  }
  bool empty() const { return low > high; }
};

const Object& axesOf(Handle handle) {
  const Object& axes = objectOf(handle);
  if (axes.kind != ObjectKind::Axes) {
    detail::fail("The graphics handle " + detail::handleText(handle) + " is not an axes.");
  }
  return axes;
}

// On a logarithmic axis a line counts only from its smallest positive value. A line with no
// positive value adds nothing, and lines never add to the Z axis.
std::optional<Range> lineRange(const LineState& line, Axis axis, bool log) {
  if (axis == Axis::Z) return std::nullopt;
  const auto& range = axis == Axis::X ? line.xRange : line.yRange;
  if (!log || !range) return range;
  const auto& positive = axis == Axis::X ? line.smallestPositiveX : line.smallestPositiveY;
  if (!positive) return std::nullopt;
  return Range{*positive, range->high};
}

std::optional<Range> gridRange(const GridData& grid, Axis axis, bool surface) {
  // Only surfaces reach into Z, by their finite heights; an image adds nothing to a Z range.
  if (axis == Axis::Z) return surface ? grid.finiteRange : std::nullopt;
  const auto& centres = axis == Axis::X ? grid.x : grid.y;
  // An image's cells stand around their centres; a surface ends at its outermost points.
  return surface ? detail::valueExtent(centres) : detail::cellExtent(centres);
}

}  // namespace

Range axisLimits(Handle handle, Axis axis) {
  const Object& axes = axesOf(handle);
  const AxesState& state = axes.as<AxesState>();
  const AxisState& a = axis == Axis::X ? state.x : axis == Axis::Y ? state.y : state.z;
  // Manual limits are returned as set, with no widening.
  if (a.mode == LimitMode::Manual) return a.limits;

  const bool log = a.scale == Scale::Log;
  Span span;
  for (Handle child : axes.children) {
    const Object& o = objectOf(child);
    if (o.kind == ObjectKind::Line) {
      span.take(lineRange(o.as<LineState>(), axis, log));
    } else if (o.kind == ObjectKind::Image && !o.as<ImageState>().picture) {
      span.take(gridRange(o.as<ImageState>().grid, axis, false));
    } else if (o.kind == ObjectKind::Surface) {
      span.take(gridRange(o.as<SurfaceState>().grid, axis, true));
    }
  }
  // Grid ranges are not cut to positive values, so a log span can still reach zero or below. It is
  // then cut to three decades below the top: -5 .. 100 gives 0.1 .. 100.
  if (log && span.low <= 0) span.low = span.high / 1000;
  // With no finite data, the result falls back to [0, 1], or to [1, 10] on a log axis. On a log
  // axis a span whose top is negative also ends here, because high / 1000 then lies above high.
  if (span.empty() || !std::isfinite(span.low) || !std::isfinite(span.high)) {
    return log ? Range{1, 10} : Range{0, 1};
  }
  // Equal ends are widened so the axis has a length. On a log axis this is a decade each way (5
  // gives 0.5 .. 50); otherwise it is one unit each way (5 gives 4 .. 6).
  if (span.low == span.high) {
    return log ? Range{span.low / 10, span.high * 10} : Range{span.low - 1, span.high + 1};
  }
  return {span.low, span.high};
}

Range colourRange(Handle handle) {
  const Object& axes = axesOf(handle);
  const AxesState& state = axes.as<AxesState>();
  Range range = state.colourLimits;
  if (state.colourMode == LimitMode::Auto) {
    Span span;
    for (Handle child : axes.children) {
      const Object& o = objectOf(child);
      // The automatic colour range comes from each image's and surface's finiteRange, so no full
      // data is scanned here.
      if (o.kind == ObjectKind::Image) span.take(o.as<ImageState>().grid.finiteRange);
      if (o.kind == ObjectKind::Surface) span.take(o.as<SurfaceState>().grid.finiteRange);
    }
    range = span.empty() ? Range{0, 1} : Range{span.low, span.high};
  }
  // This widening applies to manual colour limits too: 3 .. 3 becomes 2.5 .. 3.5.
  if (range.low == range.high) range = {range.low - 0.5, range.high + 0.5};
  return range;
}

const DisplayGrid& displayGrid(Handle handle) {
  Object& object = objectOf(handle);
  GridData* grid = nullptr;
  if (object.kind == ObjectKind::Image) grid = &detail::stateOf<ImageState>(object).grid;
  if (object.kind == ObjectKind::Surface) grid = &detail::stateOf<SurfaceState>(object).grid;
  if (grid == nullptr) {
    detail::fail("The graphics handle " + detail::handleText(handle) +
                 " is not an image or a surface.");
  }
  // The grid is brought up to date for the ranges its parent axes shows now. While the full data
  // is still held, a change of limits since the last read makes a new grid.
  detail::refreshDisplay(*grid, axisLimits(object.parent, Axis::X),
                         axisLimits(object.parent, Axis::Y));
  return *grid->display;
}

}  // namespace gfx
