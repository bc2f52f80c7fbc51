#include "engine/spectroplot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/parallel.h"

namespace {

using engine_test::figure;
using rt::NumArray;

// A source of `length` samples with silent stretches, two impulse responses as long as the
// model's at `Fs` and outputs one impulse response longer than the source.
struct Inputs {
  NumArray sig, impresp, outtotal;
  double Fs;
  Inputs(int length, double rate) : Fs(rate) {
    const int impulseLength = static_cast<int>(Fs - std::round(Fs / 20));
    std::vector<double> x(length);
    for (int i = 0; i < length; ++i) {
      const bool silent = (i / 1000) % 3 == 2;
      x[i] = silent ? 0.0 : 0.5 * std::sin(0.37 * i) + 0.2 * std::sin(2.1 * i);
    }
    sig = NumArray::row(x);
    impresp = NumArray::undefined("impresp");
    outtotal = NumArray::undefined("outtotal");
    for (int k = 1; k <= 2; ++k) {
      std::vector<double> h(impulseLength), out(length + impulseLength - 1);
      for (int i = 0; i < impulseLength; ++i) h[i] = std::exp(-i / 40.0) * std::cos(0.2 * k * i);
      for (int i = 0; i < length + impulseLength - 1; ++i) {
        out[i] = (i < length ? x[i] : 0.0) + 0.1 * k * std::sin(0.05 * i);
      }
      impresp.setRow(k, NumArray::row(h));
      outtotal.setRow(k, NumArray::row(out));
    }
  }
  void draw(double f0, double f1, double plotspect = 1) const {
    engine::spectroplot(sig, impresp, outtotal, NumArray::scalar(plotspect), NumArray::scalar(Fs),
                        NumArray::scalar(sig.numel()), NumArray::scalar(f0), NumArray::scalar(f1));
  }
};

class SpectroplotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::resetModel();
    gfx::clearSelectionLog();
  }
  rt::ConsoleCapture console;
};

TEST_F(SpectroplotTest, ColumnsAndTimeAxesOfTheFivePasses) {
  Inputs(8192, 4096).draw(20, 2000);
  struct Expected {
    double figure;
    int columns;
    double first, last;
  } passes[] = {{230, 121, 0.0625, 1.9375},
                {240, 53, 0.0625, 0.875},  // over the 3891 samples of the impulse responses
                {250, 121, 0.0625, 1.9375},
                {260, 249, 0.03125, 1.96875},
                {270, 57, 0.125, 1.875}};
  for (const Expected& pass : passes) {
    const auto image = figure(pass.figure)["axes"][0]["images"][0];
    EXPECT_EQ(image["rows"], 2048) << pass.figure;  // N = Fs in every pass at 4096
    EXPECT_EQ(image["cols"], pass.columns) << pass.figure;
    EXPECT_DOUBLE_EQ(image["xFirst"].get<double>(), pass.first) << pass.figure;
    EXPECT_DOUBLE_EQ(image["xLast"].get<double>(), pass.last) << pass.figure;
    const auto axes = figure(pass.figure)["axes"][0];
    EXPECT_EQ(axes["yLim"], (std::vector<double>{20, 2000}));
    EXPECT_EQ(axes["yDirection"], "normal");
    EXPECT_EQ(axes["xLabel"], "Time");
    EXPECT_EQ(axes["yLabel"], "Freq");
  }
  EXPECT_EQ(figure(230)["axes"][0]["title"], "Spectrogram of input signal");
  EXPECT_EQ(figure(261)["axes"][0]["title"],
            "Spectrogram of output (.5 * freq res of input and impulse responses)");
  EXPECT_EQ(engine_test::drawingOrder(),
            (std::vector<double>{230, 231, 240, 241, 250, 251, 260, 261, 270, 271}));
  EXPECT_TRUE(console.text().empty()) << "no pass echoes anything";
}

TEST_F(SpectroplotTest, RowsFollowTheTransformFactorsAtTheCompactDiscAndVideoRates) {
  struct Case {
    double Fs;
    int rows;  // N / 2, the same in all five passes
  } cases[] = {{44100, 86 * 512 / 2}, {48000, 94 * 512 / 2}, {1024, 512}};
  for (const Case& c : cases) {
    gfx::resetModel();
    Inputs(3000, c.Fs).draw(20, 400, 0);
    for (double f : {230.0, 250.0, 260.0, 270.0}) {
      EXPECT_EQ(figure(f)["axes"][0]["images"][0]["rows"], c.rows) << c.Fs << " " << f;
    }
    EXPECT_TRUE(figure(231).is_null()) << "no mesh without the flag";
  }
}

TEST_F(SpectroplotTest, MeshColourLimitsLeaveSilenceOut) {
  Inputs(12000, 4096).draw(20, 2000);
  // The source has silent stretches: whole columns of minus infinity in dB.
  const auto image = figure(230)["axes"][0]["images"][0];
  const double lowestFinite = image["colourRange"][0];
  EXPECT_TRUE(std::isfinite(lowestFinite));
  EXPECT_NEAR(image["colourRange"][1].get<double>(), 0.0, 1e-9)
      << "the band's strongest component is 0 dB";
  const auto mesh = figure(231)["axes"][0];
  EXPECT_EQ(mesh["cLim"], (std::vector<double>{std::round(lowestFinite), 0}));
  EXPECT_EQ(mesh["zLim"], (std::vector<double>{std::round(lowestFinite), 30}));
  EXPECT_EQ(mesh["view"], (std::vector<double>{30, 30}));
}

TEST_F(SpectroplotTest, BandOutsideTheRowsFailsBeforeAnyFigure) {
  try {
    Inputs(3000, 1024).draw(20, 600);  // 512 rows at 1024 Hz
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
    EXPECT_EQ(e.frames().front().function, "spectroplot");
    EXPECT_EQ(e.frames().front().line, 21);
  }
  EXPECT_TRUE(gfx::selectionLog().empty());
}

TEST_F(SpectroplotTest, SourceShorterThanOneSegmentIsSaidPlainly) {
  try {
    Inputs(400, 4096).draw(20, 2000);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_NE(e.message().find("fewer than one segment of 512"), std::string::npos) << e.what();
    EXPECT_EQ(e.frames().front().line, 20);
  }
}

// The display grid of the image (and mesh) of each spectrogram figure drawn, with its colour range.
struct Drawn {
  std::vector<float> values;
  std::vector<double> range;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawnGrids() {
  std::vector<Drawn> drawn;
  for (double f : {230, 231, 240, 241, 250, 251, 260, 261, 270, 271}) {
    const auto axes = figure(f)["axes"][0];
    for (const char* kind : {"images", "surfaces"}) {
      for (const auto& grid : axes[kind]) {
        drawn.push_back({gfx::displayGrid(grid["handle"].get<double>()).values,
                         grid["colourRange"].get<std::vector<double>>()});
      }
    }
  }
  return drawn;
}

// The levels are 20 log10 of the magnitudes that spectrogram gives, relative to the largest
// within the band: checked on an image small enough to be kept whole, against the second result
// of spectrogram called by name and normalised here. The source fades by 120 dB, so that its
// segments lie at very different magnitudes.
TEST_F(SpectroplotTest, LevelsAreTheSpectrogramMagnitudesRelativeToTheBand) {
  Inputs inputs(3000, 1024);
  std::vector<double> x = inputs.sig.realData();
  for (size_t i = 0; i < x.size(); ++i) x[i] *= std::pow(10.0, -6.0 * i / x.size());
  inputs.sig = NumArray::row(x);
  inputs.draw(30, 300);
  const double f0 = 30, f1 = 300;
  const NumArray raw = rt::callFunction(
      "spectrogram", 2,
      {inputs.sig, NumArray::scalar(512), NumArray::scalar(8), NumArray::scalar(2)})[1];
  double largest = 0;
  for (int64_t c = 1; c <= raw.cols(); ++c)
    for (int64_t r = static_cast<int64_t>(f0); r <= static_cast<int64_t>(f1); ++r)
      largest = std::max(largest, raw.at(r, c));
  const gfx::DisplayGrid& grid =
      gfx::displayGrid(figure(230)["axes"][0]["images"][0]["handle"].get<double>());
  ASSERT_EQ(grid.rows, raw.rows());
  ASSERT_EQ(grid.cols, raw.cols());
  for (int64_t c = 0; c < grid.cols; ++c) {
    for (int64_t r = 0; r < grid.rows; ++r) {
      const double want = 20 * std::log10(raw.at(r + 1, c + 1) / largest);
      const double got = grid.values[static_cast<size_t>(c * grid.rows + r)];
      if (std::isinf(want)) {
        ASSERT_EQ(got, want) << r << " " << c;
      } else {
        ASSERT_NEAR(got, want, 2e-5 * std::max(1.0, std::fabs(want))) << r << " " << c;
      }
    }
  }
}

// At 16384 Hz the images have 8192 rows, too many to keep whole: a figure keeps the band and the
// row either side, while the rows outside count for the colour range (a tone above the band is
// stronger than anything in it).
TEST_F(SpectroplotTest, RowsOutsideTheBandCountForTheRangeButAreNotKept) {
  Inputs inputs(20000, 16384);
  std::vector<double> x = inputs.sig.realData();
  for (size_t i = 0; i < x.size(); ++i) x[i] += 3.0 * std::sin(2 * M_PI * 5000 * i / 16384.0);
  inputs.sig = NumArray::row(x);
  inputs.draw(100, 200, 0);
  const auto image = figure(230)["axes"][0]["images"][0];
  EXPECT_EQ(image["rows"], 8192);
  EXPECT_GT(image["colourRange"][1].get<double>(), 20.0) << "the tone at 5000 Hz, above the band";
  const gfx::DisplayGrid& grid = gfx::displayGrid(image["handle"].get<double>());
  EXPECT_EQ(grid.rowFrom, 98);  // rows 99 .. 201 (from 1)
  EXPECT_EQ(grid.rows, 103);
  float bandMax = -INFINITY;
  for (int64_t c = 0; c < grid.cols; ++c) {
    for (int64_t r = 0; r < grid.rows; ++r) {
      const float v = grid.values[c * grid.rows + r];
      ASSERT_FALSE(std::isnan(v)) << "row " << grid.rowFrom + r + 1 << " was not kept";
      if (r >= 1 && r <= 101) bandMax = std::max(bandMax, v);
    }
  }
  EXPECT_EQ(bandMax, 0.0f) << "the band's strongest component";
}

// The images do not depend on how many threads make them; and a source at 1e-157 or 1e157 gives
// the levels of the same source at full scale (squared as they are, its magnitudes would
// underflow or overflow).
TEST_F(SpectroplotTest, SameLevelsOnOneThreadOrAllAndAtAnyMagnitude) {
  const Inputs inputs(12000, 4096);
  rt::setWorkerThreads(1);
  inputs.draw(20, 2000);
  rt::setWorkerThreads(0);
  const std::vector<Drawn> oneThread = drawnGrids();
  ASSERT_EQ(oneThread.size(), 10u);
  gfx::resetModel();
  inputs.draw(20, 2000);
  EXPECT_TRUE(drawnGrids() == oneThread) << "on " << rt::workerThreads() << " threads";

  for (int exponent : {-520, 520}) {
    SCOPED_TRACE(exponent);
    Inputs scaled = inputs;
    const double factor = std::ldexp(1.0, exponent);  // exact: every sample stays a normal number
    scaled.sig = inputs.sig * factor;
    scaled.impresp = inputs.impresp * factor;
    scaled.outtotal = inputs.outtotal * factor;
    gfx::resetModel();
    scaled.draw(20, 2000);
    EXPECT_TRUE(drawnGrids() == oneThread);
  }
}

// A frame of subnormal samples is scaled up as far as a normal scale goes, not by an infinite one.
TEST_F(SpectroplotTest, SubnormalSamplesGiveLevelsNotNaN) {
  Inputs inputs(3000, 1024);
  inputs.sig = inputs.sig * 1e-310;
  inputs.draw(30, 300, 0);
  const gfx::DisplayGrid& grid =
      gfx::displayGrid(figure(230)["axes"][0]["images"][0]["handle"].get<double>());
  for (float v : grid.values) ASSERT_FALSE(std::isnan(v));
}

}  // namespace
