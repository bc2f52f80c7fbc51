// What reaches the plot library: curves reduced to screen columns, images pooled to screen
// cells, and the mesh view's projection; each checked against a direct computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/qt/curve_points.h"
#include "platform/qt/mesh_geometry.h"
#include "platform/qt/screen_grid.h"

namespace {

using qtfront::CurvePoints;
using qtfront::ShownAxis;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A long curve with a silent stretch (minus infinity), scattered NaN and sharp single-sample
// peaks, like an energy-time curve of bursts.
std::vector<double> longCurve(size_t n) {
  std::vector<double> y(n);
  for (size_t i = 0; i < n; ++i) {
    y[i] = std::sin(0.0007 * static_cast<double>(i)) * 20 - 30;
    if (i % 9973 == 0) y[i] = 15;               // one-sample peaks
    if (i >= 40000 && i < 52000) y[i] = -kInf;  // silence
    if (i % 7919 == 5) y[i] = kNaN;
  }
  return y;
}

TEST(CurvePoints, EveryPixelColumnKeepsItsExtremesAndSilenceBecomesAGap) {
  const size_t n = 480000;
  const std::vector<double> y = longCurve(n);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1) / 48000;
  const ShownAxis shown{0.5, 9.0, false};
  const int columns = 700;
  const CurvePoints out = qtfront::curvePointsForScreen(x, y, shown, false, columns);

  EXPECT_LE(out.x.size(), 6u * columns + 4);
  EXPECT_TRUE(std::is_sorted(out.x.begin(), out.x.end()));
  for (double v : out.y) EXPECT_FALSE(std::isinf(v));
  // Lines reach both edges: a point on each side of the shown range.
  EXPECT_LT(out.x.front(), shown.low);
  EXPECT_GT(out.x.back(), shown.high);

  // Pixel column of an x: the part of the shown range it lies in, times the columns.
  const double perColumn = columns / (shown.high - shown.low);
  const auto columnOf = [&](double v) {
    return static_cast<int>(std::floor((v - shown.low) * perColumn));
  };
  // The extremes of each column, from every point and from the reduced points.
  struct Extremes {
    double low = kInf, high = -kInf;
    void take(double v) {
      if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    }
  };
  std::vector<Extremes> direct(columns), reduced(columns);
  for (size_t i = 0; i < n; ++i) {
    const int c = columnOf(x[i]);
    if (c >= 0 && c < columns) direct[static_cast<size_t>(c)].take(y[i]);
  }
  for (size_t k = 0; k < out.x.size(); ++k) {
    const int c = columnOf(out.x[k]);
    if (c >= 0 && c < columns) reduced[static_cast<size_t>(c)].take(out.y[k]);
  }
  for (size_t c = 0; c < direct.size(); ++c) {
    EXPECT_EQ(reduced[c].low, direct[c].low) << "column " << c;
    EXPECT_EQ(reduced[c].high, direct[c].high) << "column " << c;
  }
  // The silent stretch (0.833 s to 1.083 s) is not bridged: a gap lies between its neighbours.
  const auto before = std::find_if(out.x.begin(), out.x.end(), [](double v) { return v > 0.84; });
  const auto after = std::find_if(out.x.begin(), out.x.end(), [](double v) { return v > 1.08; });
  EXPECT_TRUE(std::any_of(out.y.begin() + (before - out.x.begin()) - 1,
                          out.y.begin() + (after - out.x.begin()),
                          [](double v) { return std::isnan(v); }));
}

TEST(CurvePoints, ALongCurveReadInPartsGivesThePointsOfOnePass) {
  // Long silences and NaN runs that cross the parts' edges, a silent start, a logarithmic axis.
  const size_t n = 300000;
  std::vector<double> y = longCurve(n);
  for (size_t i = 0; i < 3000; ++i) y[i] = -kInf;
  for (size_t i = 150000; i < 190000; ++i) y[i] = kNaN;
  // Short silences starting at many different columns, some of them where a part starts.
  for (size_t start = 60000; start < 140000; start += 4999) {
    for (size_t i = start; i < start + 1500; ++i) y[i] = -kInf;
  }
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1) / 48000;
  const auto same = [](const CurvePoints& a, const CurvePoints& b) {
    if (a.x != b.x || a.y.size() != b.y.size()) return false;
    for (size_t i = 0; i < a.y.size(); ++i) {
      if (!(a.y[i] == b.y[i] || (std::isnan(a.y[i]) && std::isnan(b.y[i])))) return false;
    }
    return true;
  };
  const struct {
    ShownAxis shown;
    bool logY;
    int columns;
  } cases[] = {{{0.0, 6.5, false}, false, 700},
               {{0.5, 3.0, false}, false, 1900},
               {{0.01, 7.0, true}, false, 640},
               {{0.0, 6.5, false}, true, 333}};
  // In the first case a NaN also opens every pixel column, so a gap follows the points of the
  // column before at every edge between parts.
  std::vector<double> opened = y;
  for (size_t i = 1; i < n; ++i) {
    const auto column = [&](size_t k) { return std::floor(x[k] * 700 / 6.5); };
    if (column(i) != column(i - 1)) opened[i] = kNaN;
  }
  for (const auto& c : cases) {
    const std::vector<double>& curve = &c == &cases[0] ? opened : y;
    const CurvePoints whole =
        qtfront::curvePointsForScreen(x, curve, c.shown, c.logY, c.columns, int64_t{1} << 40);
    for (const int64_t part : {int64_t{997}, int64_t{1} << 12, int64_t{1} << 16}) {
      EXPECT_TRUE(
          same(qtfront::curvePointsForScreen(x, curve, c.shown, c.logY, c.columns, part), whole))
          << "parts of " << part << " points, " << c.columns << " columns";
    }
  }
}

TEST(CurvePoints, FewPointsPassThroughWithGapsAndALogAxisDropsZero) {
  const std::vector<double> y = {1, -kInf, 3, kNaN, 5, kInf};
  CurvePoints out = qtfront::curvePointsForScreen({}, y, {0, 10, false}, false, 100);
  ASSERT_EQ(out.x, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(out.y[0], 1);
  EXPECT_TRUE(std::isnan(out.y[1]));
  EXPECT_EQ(out.y[2], 3);
  EXPECT_TRUE(std::isnan(out.y[3]));
  EXPECT_EQ(out.y[4], 5);
  EXPECT_TRUE(std::isnan(out.y[5]));

  // The 0 Hz point of a spectrum cannot stand on a logarithmic axis.
  const std::vector<double> f = {0, 1, 2, 3}, level = {-3, 4, 5, 6};
  out = qtfront::curvePointsForScreen(f, level, {1, 3, true}, false, 100);
  EXPECT_EQ(out.x, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(out.y, (std::vector<double>{4, 5, 6}));
  // A logarithmic y axis cannot show -3.
  out = qtfront::allCurvePoints(f, level, false, true);
  EXPECT_EQ(out.x, (std::vector<double>{1, 2, 3}));
}

TEST(ScreenGrid, CellsAreTheLargestOfTheirBlockAndMinusInfinitySurvivesOnlyWhereAllIsSilent) {
  // 6 rows x 7 columns, column-major, centres at 1..7 and 10, 20, ..., 60.
  gfx::DisplayGrid grid;
  grid.rows = 6, grid.cols = 7;
  for (int c = 0; c < 7; ++c) {
    for (int r = 0; r < 6; ++r) {
      double v = 10.0 * c + r;
      if (c == 2) v = -kInf;           // a silent column
      if (c == 3 && r < 3) v = -kInf;  // half silent
      if (c == 4 && r == 1) v = kNaN;  // one missing value
      if (c == 5) v = kNaN;            // a column with no values
      grid.values.push_back(v);
    }
  }
  for (int c = 1; c <= 7; ++c) grid.x.push_back(c);
  for (int r = 1; r <= 6; ++r) grid.y.push_back(10.0 * r);

  const qtfront::ScreenGrid out = qtfront::poolForScreen(grid, {0, 100}, {0, 100}, 7, 3);
  ASSERT_EQ(out.cols, 7);
  ASSERT_EQ(out.rows, 3);
  const auto at = [&](int r, int c) { return out.values[static_cast<size_t>(c * out.rows + r)]; };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(2, 1), 15);
  EXPECT_EQ(at(1, 2), -kInf);
  EXPECT_EQ(at(0, 3), -kInf);
  EXPECT_EQ(at(1, 3), 33);
  EXPECT_EQ(at(0, 4), 40);  // NaN passed over
  EXPECT_TRUE(std::isnan(at(1, 5)));
  EXPECT_DOUBLE_EQ(out.yFirst, 15);  // the centre of rows 10 and 20
  EXPECT_DOUBLE_EQ(out.yLast, 55);
  EXPECT_DOUBLE_EQ(out.yCell, 20);

  // Only the shown columns (centres 3 to 5) and one more on each side are pooled.
  const qtfront::ScreenGrid band = qtfront::poolForScreen(grid, {2.6, 5.4}, {0, 100}, 2, 6);
  EXPECT_EQ(band.rows, 6);
  EXPECT_EQ(band.cols, 2);  // centres 2..6 in blocks of three
  EXPECT_DOUBLE_EQ(band.xFirst, 3);
  EXPECT_DOUBLE_EQ(band.xLast, 6);
  EXPECT_EQ(band.values[0], 10);  // centres 2, 3, 4 at the first row: 10, -inf, -inf
  EXPECT_EQ(band.values[6], 40);  // centres 5 and 6 at the first row: 40 and NaN
}

TEST(MeshGeometry, ProjectionMatchesHandWorkedViews) {
  // Straight down: x to the right, y upward, z towards the eye.
  const qtfront::ViewProjection top(0, 90);
  const qtfront::ScreenPoint p = top(0.3, 0.2, 0.1);
  EXPECT_NEAR(p.x, 0.3, 1e-12);
  EXPECT_NEAR(p.y, 0.2, 1e-12);
  EXPECT_NEAR(p.depth, 0.1, 1e-12);
  // Azimuth 30, elevation 30: x = (cos 30, -sin 30 sin 30, cos 30 sin 30), z = (0, cos 30,
  // sin 30).
  const qtfront::ViewProjection view(30, 30);
  const double c = std::sqrt(3.0) / 2;
  const qtfront::ScreenPoint x = view(1, 0, 0), z = view(0, 0, 1), y = view(0, 1, 0);
  EXPECT_NEAR(x.x, c, 1e-12);
  EXPECT_NEAR(x.y, -0.25, 1e-12);
  EXPECT_NEAR(x.depth, c / 2, 1e-12);
  EXPECT_NEAR(z.x, 0, 1e-12);
  EXPECT_NEAR(z.y, c, 1e-12);
  EXPECT_NEAR(z.depth, 0.5, 1e-12);
  EXPECT_NEAR(y.x, 0.5, 1e-12);
  EXPECT_NEAR(y.depth, -0.75, 1e-12);  // the far side of the floor
}

TEST(MeshGeometry, TicksAreRoundNumbersAcrossTheRange) {
  EXPECT_EQ(qtfront::niceTicks(-80, 30, 5), (std::vector<double>{-80, -60, -40, -20, 0, 20}));
  EXPECT_EQ(qtfront::niceTicks(0, 1.9375, 5), (std::vector<double>{0, 0.5, 1, 1.5}));
  EXPECT_EQ(qtfront::niceTicks(20, 1000, 5), (std::vector<double>{200, 400, 600, 800, 1000}));
  EXPECT_TRUE(qtfront::niceTicks(1, 1, 5).empty());
}

}  // namespace
