// The points of a curve that are worth drawing at screen resolution. Long curves are reduced to
// the first, smallest, largest and last value of each pixel column (in the order they come), so
// every peak stays visible; values that cannot be drawn (minus infinity, NaN, or not positive on
// a logarithmic axis) become gaps. The plot library is handed NaN for a gap, never an infinity.
//
// No Qt here: the reduction is plain arithmetic and is tested on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qtfront {

// The range an axis shows, and whether it is logarithmic (then low > 0).
struct ShownAxis {
  double low = 0, high = 1;
  bool log = false;
};

struct CurvePoints {
  std::vector<double> x, y;  // y NaN: a gap; x stays ascending
};

// True when every value is finite and none is smaller than the one before.
bool isAscending(std::span<const double> x);

// Curves longer than this are read in parts on all cores.
inline constexpr int64_t kCurvePartPoints = int64_t{1} << 16;

// The points of the curve (x ascending, or empty for the element numbers 1, 2, ...) to draw in
// `columns` pixel columns showing `shownX`: every point (plus one on each side of the shown range,
// so lines reach the edges) when there are few, otherwise at most four points and two gap marks
// per column. Long curves are read in parts of about `partPoints` points (whole columns each) on
// all cores; the points are the same however they are split.
CurvePoints curvePointsForScreen(std::span<const double> x, std::span<const double> y,
                                 ShownAxis shownX, bool logY, int columns,
                                 int64_t partPoints = kCurvePartPoints);

// Every point, with the values that cannot be drawn turned into gaps (for curves whose x values
// are not ascending, which are drawn as they come).
CurvePoints allCurvePoints(std::span<const double> x, std::span<const double> y, bool logX,
                           bool logY);

}  // namespace qtfront
