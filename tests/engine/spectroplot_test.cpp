#include "engine/spectroplot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/parallel.h"
#include "spectrogram_reference.h"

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

// --- The figures by content ---------------------------------------------------------------------

constexpr double kPi = 3.141592653589793;
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// One pass by its definition: pre-emphasis (1, -0.99); segments of S samples every S/8, each
// weighted by 0.54 - 0.46 cos(2 pi n / (S + 1)), n = 1..S; a plain DFT of N = T S points (the
// segment followed by zeros) at bins 1 to N/2; every magnitude divided by the largest one within
// rows f0..f1. Levels in dB are 20 log10 of these ratios.
struct ReferencePass {
  int64_t rows = 0, cols = 0;
  std::vector<double> ratio;  // column-major
  std::vector<double> tt;     // the middle of each segment, in seconds
};

ReferencePass referencePass(const std::vector<double>& x, int S, int T, double Fs, int f0, int f1) {
  const int hop = S / 8, N = S * T;
  std::vector<double> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) y[n] = x[n] - (n > 0 ? 0.99 * x[n - 1] : 0.0);
  ReferencePass ref;
  ref.rows = N / 2;
  ref.cols = static_cast<int64_t>(x.size()) / hop - 8 + 1;
  std::vector<double> cosine(N), sine(N), segment(S);
  for (int q = 0; q < N; ++q) {
    cosine[q] = std::cos(2 * kPi * q / N);
    sine[q] = std::sin(2 * kPi * q / N);
  }
  std::vector<double> magnitude(static_cast<size_t>(ref.rows * ref.cols));
  for (int64_t k = 0; k < ref.cols; ++k) {
    for (int j = 0; j < S; ++j) {
      segment[j] = (0.54 - 0.46 * std::cos(2 * kPi * (j + 1) / (S + 1.0))) * y[k * hop + j];
    }
    for (int64_t i = 1; i <= ref.rows; ++i) {
      double re = 0, im = 0;
      for (int j = 0; j < S; ++j) {
        re += segment[j] * cosine[(i * j) % N];
        im -= segment[j] * sine[(i * j) % N];
      }
      magnitude[k * ref.rows + i - 1] = std::hypot(re, im);
    }
  }
  double M = 0;
  for (int64_t k = 0; k < ref.cols; ++k)
    for (int r = f0; r <= f1; ++r) M = std::max(M, magnitude[k * ref.rows + r - 1]);
  for (double m : magnitude) ref.ratio.push_back(m / M);
  for (int centre = S / 2; centre <= static_cast<int>(x.size()) - S / 2; centre += hop) {
    ref.tt.push_back(centre / Fs);
  }
  return ref;
}

// The largest ratio of rows first..last (1-based) over all columns, and the row it lies in.
std::pair<double, int64_t> largestIn(const ReferencePass& ref, int64_t first, int64_t last) {
  std::pair<double, int64_t> best{-1, 0};
  for (int64_t k = 0; k < ref.cols; ++k)
    for (int64_t r = first; r <= last; ++r)
      if (ref.ratio[k * ref.rows + r - 1] > best.first) best = {ref.ratio[k * ref.rows + r - 1], r};
  return best;
}

// Levels in dB against the reference ratios: 20 log10 of each ratio, minus infinity for a zero.
// The figures keep levels in single precision, relative to a reference near the strongest
// levels: within 5e-6 dB there and a few units of the last place further down, or, far down
// where rounding decides the digits, within 1e-9 in amplitude.
void expectLevels(const NumArray& levels, const ReferencePass& ref) {
  ASSERT_EQ(levels.rows(), ref.rows);
  ASSERT_EQ(levels.cols(), ref.cols);
  const auto got = levels.realData();
  int wrong = 0;
  for (size_t i = 0; i < got.size() && wrong < 5; ++i) {
    const double want = 20 * std::log10(ref.ratio[i]);
    const bool ok = ref.ratio[i] == 0
                        ? got[i] == kMinusInf
                        : std::fabs(got[i] - want) <= 5e-6 + 2.5e-7 * std::fabs(want) ||
                              std::fabs(std::pow(10.0, got[i] / 20) - ref.ratio[i]) <=
                                  1e-9 * (1 + ref.ratio[i]);
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "row " << i % ref.rows + 1 << ", column " << i / ref.rows + 1 << ": "
                    << got[i] << " dB, want " << want << " dB";
    }
  }
}

// The lower colour limit of a pass: the smallest level rounded, minus infinity counted as 0 dB.
double lowerColourLimit(const NumArray& levels) {
  double lowest = std::numeric_limits<double>::infinity();
  for (double v : levels.realData()) lowest = std::min(lowest, v == kMinusInf ? 0.0 : v);
  return std::round(lowest);
}

struct PassFigures {
  double image, mesh;
  const char* title;
  int segsize;  // S
  int factor;   // T at 1024 Hz
};
const PassFigures kPasses[] = {
    {230, 231, "Spectrogram of input signal", 512, 2},
    {240, 241, "Spectrogram of combined filters (impulse resp)", 512, 2},
    {250, 251, "Spectrogram of output (same res as input and impulse responses)", 512, 2},
    {260, 261, "Spectrogram of output (.5 * freq res of input and impulse responses)", 256, 4},
    {270, 271, "Spectrogram of output (2 * freq res of input and impulse responses)", 1024, 1},
};

gfx::Handle drawnIn(double figureNumber, const char* kind) {
  const auto drawn = figure(figureNumber)["axes"][0][kind];
  EXPECT_EQ(drawn.size(), 1u) << figureNumber;
  return drawn.empty() ? -1 : drawn[0]["handle"].get<double>();
}

std::vector<double> oneTo(int64_t n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[i] = static_cast<double>(i + 1);
  return v;
}

// What the image figure and the mesh figure of a pass show: the same levels, their axes and the
// pass's title. `ref` gives the levels when the test knows them.
void expectPassFigures(const PassFigures& pass, double f0, double f1, const std::vector<double>& tt,
                       int64_t rows, const ReferencePass* ref) {
  SCOPED_TRACE(pass.image);
  const auto imageFigure = figure(pass.image);
  ASSERT_FALSE(imageFigure.is_null());
  EXPECT_EQ(imageFigure["colourMap"], "jet");
  const auto axes = imageFigure["axes"][0];
  EXPECT_EQ(axes["title"], pass.title);
  EXPECT_EQ(axes["xLabel"], "Time");
  EXPECT_EQ(axes["yLabel"], "Freq");
  EXPECT_EQ(axes["yDirection"], "normal");
  EXPECT_EQ(axes["yLim"], (std::vector<double>{f0, f1}));
  EXPECT_EQ(axes["xLimMode"], "manual");
  EXPECT_EQ(axes["cLimMode"], "auto") << "the image figures set no colour limits";
  const gfx::Handle image = drawnIn(pass.image, "images");
  const NumArray levels = gfx::getProperty(image, "CData");
  ASSERT_EQ(levels.rows(), rows);
  ASSERT_EQ(levels.cols(), static_cast<int64_t>(tt.size()));
  const auto x = gfx::getProperty(image, "XData").realData();
  ASSERT_EQ(x.size(), tt.size());
  for (size_t k = 0; k < tt.size(); ++k) ASSERT_NEAR(x[k], tt[k], 1e-12) << "column " << k + 1;
  EXPECT_EQ(gfx::getProperty(image, "YData").realData(), oneTo(rows));
  if (ref != nullptr) expectLevels(levels, *ref);
  // The strongest component within the band is 0 dB.
  double bandLargest = kMinusInf;
  for (int64_t k = 0; k < levels.cols(); ++k)
    for (auto r = static_cast<int64_t>(f0); r <= static_cast<int64_t>(f1); ++r)
      bandLargest = std::max(bandLargest, levels.at(r, k + 1));
  EXPECT_EQ(bandLargest, 0.0);

  const auto meshFigure = figure(pass.mesh);
  ASSERT_FALSE(meshFigure.is_null());
  EXPECT_EQ(meshFigure["colourMap"], "default") << "the mesh figures set no colour map";
  const auto meshAxes = meshFigure["axes"][0];
  EXPECT_EQ(meshAxes["title"], pass.title);
  EXPECT_EQ(meshAxes["xLabel"], "Time");
  EXPECT_EQ(meshAxes["yLabel"], "Freq");
  EXPECT_EQ(meshAxes["view"], (std::vector<double>{30, 30}));
  const double low = lowerColourLimit(levels);
  EXPECT_EQ(meshAxes["cLim"], (std::vector<double>{low, 0}));
  EXPECT_EQ(meshAxes["cLimMode"], "manual");
  EXPECT_EQ(meshAxes["xLim"][0], 0);
  EXPECT_NEAR(meshAxes["xLim"][1].get<double>(), tt.back(), 1e-12);
  EXPECT_EQ(meshAxes["yLim"], (std::vector<double>{f0, f1}));
  EXPECT_EQ(meshAxes["zLim"], (std::vector<double>{low, 30}));
  const gfx::Handle surface = drawnIn(pass.mesh, "surfaces");
  const auto heights = gfx::getProperty(surface, "ZData").realData();
  const auto imageLevels = levels.realData();
  ASSERT_EQ(heights.size(), imageLevels.size());
  for (size_t i = 0; i < heights.size(); ++i) {
    ASSERT_TRUE(heights[i] == imageLevels[i]) << "element " << i;
  }
  EXPECT_EQ(gfx::getProperty(surface, "XData").realData(), x);
  EXPECT_EQ(gfx::getProperty(surface, "YData").realData(), oneTo(rows));
}

// Signals at 1024 Hz (N = Fs, so rows are 1 Hz apart) whose strongest component is a tone just
// outside the band f0..f1, one row below f0 or one above f1: the largest level within the band
// then lies on that band edge, and rows outside the band rise above 0 dB. The tone grows over
// time, so the band's largest value lies in the last columns. The three signals differ, the
// source has a silent stretch (whole columns of minus infinity in pass 1) and the outputs have a
// strong tail beyond the source's length that the passes must leave out.
struct BandFixture {
  static constexpr double Fs = 1024;
  static constexpr int length = 3072, impulseLength = 1500, tail = 200;
  double outside;
  int f0, f1;
  std::vector<double> sig, filters, output;
  NumArray impresp = NumArray::undefined("impresp"), outtotal = NumArray::undefined("outtotal");

  BandFixture(double outsideHz, int low, int high) : outside(outsideHz), f0(low), f1(high) {
    auto tone = [](double hz, int n, double phase) {
      return std::sin(2 * kPi * hz * n / Fs + phase);
    };
    for (int n = 0; n < length; ++n) {
      const double grow = 0.2 + static_cast<double>(n) / length;
      const bool silent = n >= 1024 && n < 1792;
      sig.push_back(silent ? 0.0 : grow * (tone(outside, n, 0) + 0.3 * tone(250, n, 1)));
    }
    std::vector<double> h1, h2, out1, out2;
    for (int n = 0; n < impulseLength; ++n) {
      h1.push_back(std::exp(-n / 400.0) * tone(outside, n, 0.2));
      h2.push_back(0.5 * std::exp(-n / 200.0) * tone(230, n, 0));
      filters.push_back(h1.back() + h2.back());
    }
    for (int n = 0; n < length + tail; ++n) {
      const double grow = 0.2 + static_cast<double>(n) / length;
      if (n < length) {
        out1.push_back(0.6 * grow * tone(outside, n, 0) + 0.2 * tone(270, n, 0));
        out2.push_back(0.4 * grow * tone(outside, n, 0.5));
        output.push_back(out1.back() + out2.back());
      } else {
        out1.push_back(5 * tone(260, n, 0));
        out2.push_back(0);
      }
    }
    impresp.setRow(1, NumArray::row(h1));
    impresp.setRow(2, NumArray::row(h2));
    outtotal.setRow(1, NumArray::row(out1));
    outtotal.setRow(2, NumArray::row(out2));
  }

  // All three signals times `scale`: the levels are relative, so they do not change.
  void draw(double plotspect, double scale = 1) const {
    rt::callFunction("spectroplot", 0,
                     {NumArray::row(sig) * scale, impresp * scale, outtotal * scale,
                      NumArray::scalar(plotspect), NumArray::scalar(Fs), NumArray::scalar(length),
                      NumArray::scalar(f0), NumArray::scalar(f1)});
  }
  const std::vector<double>& signalOf(int pass) const {
    return pass == 0 ? sig : pass == 1 ? filters : output;
  }
};

TEST_F(SpectroplotTest, FiguresShowTheLevelsRelativeToTheBandsStrongestComponent) {
  struct Case {
    double outside;  // Hz (and row) of the strongest component
    int f0, f1;
    int64_t edge;  // the row that holds the band's largest level
    double scale;  // of the signals: tiny and huge magnitudes must not be lost on the way
  } cases[] = {{199, 200, 300, 200, 1},
               {301, 200, 300, 300, 1},
               {199, 200, 300, 200, 1e-170},
               {301, 200, 300, 300, 1e170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outside << " Hz, scale " << c.scale);
    gfx::resetModel();
    const BandFixture fixture(c.outside, c.f0, c.f1);
    fixture.draw(1, c.scale);
    for (int p = 0; p < 5; ++p) {
      const PassFigures& pass = kPasses[p];
      const ReferencePass ref = referencePass(fixture.signalOf(p), pass.segsize, pass.factor,
                                              BandFixture::Fs, c.f0, c.f1);
      // The fixture does what it is for: the band's largest level lies on the edge, and the
      // strongest component outside the band is stronger still.
      EXPECT_EQ(largestIn(ref, c.f0, c.f1).second, c.edge) << pass.image;
      EXPECT_GT(largestIn(ref, c.outside, c.outside).first, 1.01) << pass.image;
      expectPassFigures(pass, c.f0, c.f1, ref.tt, 512, &ref);
    }
    EXPECT_EQ(gfx::getProperty(drawnIn(230, "images"), "CData").at(1, 20), kMinusInf)
        << "a silent segment";
    EXPECT_TRUE(console.text().empty());
  }
}

TEST_F(SpectroplotTest, MeshFiguresOnlyWhenTheFlagIsOne) {
  const BandFixture fixture(199, 200, 300);
  for (double plotspect : {0.0, 2.0, 1.0}) {
    SCOPED_TRACE(plotspect);
    gfx::resetModel();
    fixture.draw(plotspect);
    std::vector<double> figures;
    for (const PassFigures& pass : kPasses) {
      figures.push_back(pass.image);
      if (plotspect == 1) figures.push_back(pass.mesh);
      EXPECT_EQ(figure(pass.mesh).is_null(), plotspect != 1) << pass.mesh;
    }
    EXPECT_EQ(engine_test::drawingOrder(), figures);
  }
}

TEST_F(SpectroplotTest, FiguresOfAWholeHighRun) {
  engine_test::RunSettings run;
  run.verbosity = "High";
  run.plotspect = 1;
  run.f0 = 30;
  run.f1 = 1900;
  run.run();
  const int64_t lensig = 4 * (2048 + 1365);  // the pink bursts at 4096 Hz, 0.5 s each
  const int64_t impulseLength = 4096 - 205;  // Fs - round(Fs/20)
  for (int p = 0; p < 5; ++p) {
    const PassFigures& pass = kPasses[p];
    const int64_t end = p == 1 ? impulseLength : lensig;
    std::vector<double> tt;
    for (int64_t centre = pass.segsize / 2; centre <= end - pass.segsize / 2;
         centre += pass.segsize / 8) {
      tt.push_back(static_cast<double>(centre) / 4096);
    }
    expectPassFigures(pass, run.f0, run.f1, tt, 2048, nullptr);
  }
  // The pauses between the bursts give silent columns, which the colour limits leave out.
  const NumArray input = gfx::getProperty(drawnIn(230, "images"), "CData");
  EXPECT_EQ(input.at(1000, 40), kMinusInf);
  EXPECT_LT(figure(231)["axes"][0]["cLim"][0].get<double>(), -20);
}

TEST_F(SpectroplotTest, AnErrorInALaterPassNamesItsLineAndLeavesTheEarlierFiguresOpen) {
  const BandFixture fixture(199, 200, 300);
  const NumArray sig = NumArray::row(fixture.sig);
  const NumArray shortSig = sig.elements(1, 800);  // one segment of 512, none of 1024
  NumArray shortOutputs = NumArray::undefined("outtotal");
  for (int k = 1; k <= 2; ++k) shortOutputs.setRow(k, fixture.outtotal.rowOf(k).elements(1, 3000));
  struct Case {
    const char* what;
    NumArray sig, impresp, outtotal;
    int line;
    std::vector<double> drawn;
  } cases[] = {
      {"impulse responses of one row",
       sig,
       fixture.impresp.rowOf(1),
       fixture.outtotal,
       56,
       {230, 231}},
      {"outputs shorter than the source",
       sig,
       fixture.impresp,
       shortOutputs,
       104,
       {230, 231, 240, 241}},
      {"a source of 800 samples",
       shortSig,
       fixture.impresp,
       fixture.outtotal,
       175,
       {230, 231, 240, 241, 250, 251, 260, 261}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::resetModel();
    const std::optional<rt::Error> error = engine_test::errorOf([&] {
      rt::callFunction(
          "spectroplot", 0,
          {c.sig, c.impresp, c.outtotal, NumArray::scalar(1), NumArray::scalar(1024),
           NumArray::scalar(c.sig.numel()), NumArray::scalar(200), NumArray::scalar(300)});
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->frames().front().function, "spectroplot");
    EXPECT_EQ(error->frames().front().line, c.line);
    EXPECT_EQ(engine_test::drawingOrder(), c.drawn);
    for (double f : c.drawn) EXPECT_FALSE(figure(f).is_null()) << f;
  }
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
  std::vector<double> values;
  std::vector<double> range;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawnGrids() {
  std::vector<Drawn> drawn;
  for (double f : {230, 231, 240, 241, 250, 251, 260, 261, 270, 271}) {
    const auto axes = figure(f)["axes"][0];
    for (const char* kind : {"images", "surfaces"}) {
      for (const auto& grid : axes[kind]) {
        const auto& values = gfx::displayGrid(grid["handle"].get<double>()).values;
        drawn.push_back(
            {{values.begin(), values.end()}, grid["colourRange"].get<std::vector<double>>()});
      }
    }
  }
  return drawn;
}

// At 16384 Hz the images have 8192 rows, too many to keep whole: both figures of a pass show the
// band and the row either side from one display grid, while the rows outside count for the colour
// range (a tone above the band is stronger than anything in it). Their values are the image's
// pooled, and were never held whole to be read back.
TEST_F(SpectroplotTest, LargeImagesShowTheBandPooledWhileRowsOutsideCountForTheRange) {
  Inputs inputs(20000, 16384);
  std::vector<double> x = inputs.sig.realData();
  for (size_t i = 0; i < x.size(); ++i) x[i] += 3.0 * std::sin(2 * M_PI * 5000 * i / 16384.0);
  inputs.sig = NumArray::row(x);
  inputs.draw(100, 200);
  const auto image = figure(230)["axes"][0]["images"][0];
  EXPECT_EQ(image["rows"], 8192);
  EXPECT_EQ(image["cols"], 305);
  EXPECT_GT(image["colourRange"][1].get<double>(), 20.0) << "the tone at 5000 Hz, above the band";
  const auto handle = image["handle"].get<double>();
  const gfx::DisplayGrid& grid = gfx::displayGrid(handle);
  EXPECT_EQ(grid.rowFrom, 98);  // rows 99 .. 201 (from 1)
  EXPECT_EQ(grid.rows, 103);
  const engine_test::ReferenceImage ref = engine_test::referenceImage(x, 512, 32, 100, 200);
  engine_test::expectCells(grid.values.data(), engine_test::pooledReference(ref, 98, 103));
  double bandMax = -INFINITY;
  for (int64_t c = 0; c < grid.cols; ++c) {
    for (int64_t r = 1; r <= 101; ++r) bandMax = std::max(bandMax, grid.values[c * grid.rows + r]);
  }
  EXPECT_EQ(bandMax, 0.0) << "the band's strongest component";
  EXPECT_EQ(&gfx::displayGrid(drawnIn(231, "surfaces")), &grid) << "the mesh shows the same cells";
  EXPECT_FALSE(
      gfx::findObject(drawnIn(271, "surfaces"))->as<gfx::SurfaceState>().grid.holdsFullData())
      << "the last figure keeps only the grid it shows";
  const std::optional<rt::Error> refused =
      engine_test::errorOf([&] { gfx::getProperty(handle, "CData"); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->message().find("8192 by 305"), std::string::npos) << refused->message();
}

// A band of one row cannot be shown ("YLim" takes two increasing numbers): the first pass fails
// at its axes properties, after drawing its image. Its figure, which stays open, goes on showing
// the whole image it drew.
TEST_F(SpectroplotTest, AFigureWhosePassFailsAfterItsImageKeepsTheWholeImage) {
  const Inputs inputs(6000, 16384);
  const std::optional<rt::Error> error = engine_test::errorOf([&] { inputs.draw(300, 300); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->frames().front().line, 39);
  EXPECT_EQ(engine_test::drawingOrder(), (std::vector<double>{230}));
  gfx::settleDrawing();  // as the next drawing does
  const gfx::DisplayGrid& grid = gfx::displayGrid(drawnIn(230, "images"));
  const engine_test::ReferenceImage ref =
      engine_test::referenceImage(inputs.sig.realData(), 512, 32, 300, 300);
  ASSERT_EQ(grid.window(), (gfx::GridWindow{0, 8192, 0, ref.cols}));
  const engine_test::Pooled whole = engine_test::pooledReference(ref, 0, 8192);
  ASSERT_EQ(grid.rows, whole.cellRows);
  engine_test::expectCells(grid.values.data(), whole);
  for (double v : grid.values) ASSERT_FALSE(std::isnan(v));
}

// The images do not depend on how many threads make them.
TEST_F(SpectroplotTest, SameLevelsOnOneThreadAsOnAll) {
  const Inputs inputs(12000, 4096);
  rt::setWorkerThreads(1);
  inputs.draw(20, 2000);
  rt::setWorkerThreads(0);
  const std::vector<Drawn> oneThread = drawnGrids();
  ASSERT_EQ(oneThread.size(), 10u);
  gfx::resetModel();
  inputs.draw(20, 2000);
  EXPECT_TRUE(drawnGrids() == oneThread) << "on " << rt::workerThreads() << " threads";
}

// A frame of subnormal samples is scaled up as far as a normal scale goes, not by an infinite one.
TEST_F(SpectroplotTest, SubnormalSamplesGiveLevelsNotNaN) {
  Inputs inputs(3000, 1024);
  inputs.sig = inputs.sig * 1e-310;
  inputs.draw(30, 300, 0);
  const gfx::DisplayGrid& grid =
      gfx::displayGrid(figure(230)["axes"][0]["images"][0]["handle"].get<double>());
  for (double v : grid.values) ASSERT_FALSE(std::isnan(v));
}

}  // namespace
