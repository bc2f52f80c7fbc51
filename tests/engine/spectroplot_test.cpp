#include "engine/spectroplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"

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

}  // namespace
