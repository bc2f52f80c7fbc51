// A spectrogram pass reduces its image to the display grids of its figures as it computes it:
// every grid is checked against the whole image made by the definition and pooled over the
// grid's window, with the image's range and lower colour limit.
#include "engine/spectrogram_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/parallel.h"
#include "spectrogram_reference.h"

namespace {

using rt::NumArray;

constexpr double kPi = 3.141592653589793;

// `length` samples at `Fs`: a tone at `inBand` Hz, a stronger one at `outside` Hz, a little
// noise, and a silent stretch long enough for whole columns of minus infinity; all times `scale`,
// with one sample NaN when asked.
std::vector<double> testSignal(int64_t length, double Fs, double inBand, double outside,
                               double scale, bool withNaN) {
  std::vector<double> x(static_cast<size_t>(length));
  uint64_t state = 7;
  for (int64_t n = 0; n < length; ++n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    const bool silent = n >= length / 3 && n < length / 3 + 1500;
    const double t = static_cast<double>(n) / Fs;
    x[n] = silent ? 0.0
                  : scale * (0.3 * std::sin(2 * kPi * inBand * t) +
                             std::sin(2 * kPi * outside * t) + 0.01 * noise);
  }
  if (withNaN) x[static_cast<size_t>(2 * length / 3)] = std::numeric_limits<double>::quiet_NaN();
  return x;
}

struct Case {
  const char* what;
  double Fs;  // the transforms have Fs points (segments of 512 samples)
  int64_t length;
  int64_t f0, f1;
  double scale = 1;
  bool withNaN = false;
};

TEST(SpectrogramLevelsTest, GridsAreTheWholeImagePooledOverTheWindowsTheFiguresShow) {
  const Case cases[] = {
      {"8192 rows, the band in the middle", 16384, 3000, 1000, 1100},
      {"the band at the lowest rows", 16384, 3000, 1, 40},
      {"the band at the highest rows", 16384, 3000, 8150, 8192},
      {"a band of one row", 16384, 3000, 300, 300},
      {"a band of every row", 16384, 3000, 1, 8192},
      {"a tiny signal", 16384, 3000, 1000, 1100, 1e-170},
      {"a huge signal", 16384, 3000, 1000, 1100, 1e170},
      {"a NaN sample", 16384, 3000, 1000, 1100, 1, true},
      {"more columns than a display has", 1024, 140000, 30, 300, 1, true},
      {"small enough to keep whole", 1024, 4000, 30, 300, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stronger tone lies 16 bins of a segment's own transform beyond the band, clear of the
    // window's main lobe, so that rows outside the band rise above 0 dB.
    const double away = 16 * c.Fs / 512;
    const double outside = c.f1 + away < c.Fs / 2 ? c.f1 + away : c.f0 - away;
    const std::vector<double> x =
        testSignal(c.length, c.Fs, (c.f0 + c.f1) / 2.0, outside, c.scale, c.withNaN);
    const auto T = static_cast<int64_t>(c.Fs / 512);
    const engine_test::ReferenceImage ref = engine_test::referenceImage(x, 512, T, c.f0, c.f1);
    rt::Frame frame("spectroplot", "spectroplot");
    const auto levels = [&] {
      return engine::passLevels(frame, 20, 21, NumArray::row(x), 512, 8, static_cast<double>(T),
                                NumArray::scalar(static_cast<double>(c.f0)),
                                NumArray::scalar(static_cast<double>(c.f1)), "test");
    };
    rt::setWorkerThreads(1);
    const engine::PassLevels oneThread = levels();
    rt::setWorkerThreads(0);
    const engine::PassLevels pass = levels();
    ASSERT_EQ(pass.image->rows, ref.rows);
    ASSERT_EQ(pass.image->cols, ref.cols);

    // The windows: the band's rows and the row either side, then the whole image; only the
    // whole when that is what the band's window is (a small image is kept whole).
    const bool small = ref.rows <= 2048 && ref.cols <= 2048;
    const int64_t first = small ? 0 : std::max<int64_t>(0, c.f0 - 2);
    const int64_t last = small ? ref.rows - 1 : std::min(ref.rows - 1, c.f1);
    std::vector<gfx::GridWindow> windows{{first, last - first + 1, 0, ref.cols}};
    if (windows[0] != gfx::GridWindow{0, ref.rows, 0, ref.cols}) {
      windows.push_back({0, ref.rows, 0, ref.cols});
    }
    ASSERT_EQ(pass.image->grids.size(), windows.size());
    for (size_t g = 0; g < windows.size(); ++g) {
      const gfx::DisplayGrid& grid = *pass.image->grids[g];
      ASSERT_EQ(grid.window(), windows[g]) << "grid " << g;
      const engine_test::Pooled want =
          engine_test::pooledReference(ref, windows[g].rowFrom, windows[g].rowCount);
      ASSERT_EQ(grid.rows, want.cellRows) << "grid " << g;
      ASSERT_EQ(grid.cols, want.cellCols) << "grid " << g;
      engine_test::expectCells(grid.values.data(), want);
      // Each cell is made by one thread, in the same order on any number of them.
      const auto& alone = oneThread.image->grids[g]->values;
      ASSERT_EQ(std::memcmp(alone.data(), grid.values.data(), alone.size() * sizeof(double)), 0)
          << "grid " << g << " differs on one thread";
    }

    // The range of the finite levels and the lower colour limit, from every row.
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest, counted = lowest;
    for (double v : ref.levels) {
      if (std::isfinite(v)) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
      if (!std::isnan(v)) counted = std::min(counted, std::isinf(v) && v < 0 ? 0.0 : v);
    }
    ASSERT_TRUE(pass.image->finiteRange.has_value());
    EXPECT_TRUE(engine_test::sameLevel(pass.image->finiteRange->low, lowest));
    EXPECT_TRUE(engine_test::sameLevel(pass.image->finiteRange->high, highest));
    if (outside >= 1) {
      EXPECT_GT(highest, 1.0) << "the tone outside the band is the strongest";
    }
    EXPECT_EQ(pass.lowestLevel, std::round(counted));
  }
}

TEST(SpectrogramLevelsTest, ABandOutsideTheImageIsRefusedWithTheIndexErrorAtItsLine) {
  rt::Frame frame("spectroplot", "spectroplot");
  const std::vector<double> x = testSignal(3000, 1024, 100, 200, 1, false);
  try {
    engine::passLevels(frame, 20, 21, NumArray::row(x), 512, 8, 2, NumArray::scalar(30),
                       NumArray::scalar(600), "test");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
    EXPECT_EQ(e.frames().front().line, 21);
  }
}

}  // namespace
