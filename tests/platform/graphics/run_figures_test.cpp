// The drawing sequences of the run's figures 105 and 129, replayed on the model the way the engine
// draws them, then read back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/model.h"
#include "support/figure_replays.h"

namespace {

using json = nlohmann::json;
using rt::NumArray;

// A response in dB on the 1 Hz grid: a bump of `level` dB at `centre` Hz, Fs + 1 elements.
std::vector<double> response(int fs, double centre, double level) {
  // Element i stands for i Hz, so there are Fs + 1 entries from 0 to Fs.
  std::vector<double> r(static_cast<size_t>(fs) + 1);
  for (size_t i = 0; i < r.size(); ++i) {
    const double f = static_cast<double>(i);
    // A Gaussian bump: the value at centre equals level, and 2 Hz away it is level · e^-0.5, about
    // 0.61 · level.
    r[i] = level * std::exp(-(f - centre) * (f - centre) / 8.0);
  }
  return r;
}

// Inputs for one drawing of figure 105: sample rate, two responses, their peak levels, the scale
// word and two legend texts.
struct Run105 {
  int fs;
  std::vector<double> r1, r2;
  double level1, level2;
  const char* xscale;
  const char* legend1;
  const char* legend2;
};

// Figure 105: two responses, hold around the second, limits, font size and scale, texts.
void drawFigure105(const Run105& run) {
  gfx::selectFigure(105);
  gfx::linePlot(NumArray::row(run.r1), "r");
  gfx::holdCurves(true);
  gfx::linePlot(NumArray::row(run.r2), "g");
  gfx::holdCurves(false);
  // With levels 10 and -6, m is 10, so y runs 0..40 and, for Fs 64, x runs 0..32.
  const double m = std::max(run.level1, run.level2);
  gfx::setAxisLimits({0, run.fs / 2.0, 0, m + 30});
  // Font size and scale are applied in one call after the limits.
  gfx::setProperties(gfx::currentAxes(),
                     {{"fontsize", NumArray::scalar(8)}, {"xscale", NumArray::text(run.xscale)}});
  gfx::title("Theoretical frequency reponses of 2 resonances");
  gfx::xLabel("Frequency");
  gfx::legend({NumArray::text(run.legend1), NumArray::text(run.legend2)});
}

// Inputs for figure 129: sample rate, source samples and how many zeros pad it.
struct Run129 {
  int fs;
  std::vector<double> sig;
  size_t impulseLength;
};

using test_support::timeAxis;

// Figure 129 over the padded source, with two made-up outputs.
void drawFigure129(const Run129& run) {
  // For 10000 samples and 3891 padding, n is 13891.
  const size_t n = run.sig.size() + run.impulseLength;
  std::vector<double> padded = run.sig;
  padded.resize(n, 0.0);
  // Each made-up output is one sample shorter than the padded source, 13890 here.
  std::vector<double> out1(n - 1), out2(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    out1[i] = std::sin(0.01 * static_cast<double>(i));
    out2[i] = 0.5 * std::cos(0.02 * static_cast<double>(i));
  }
  // The qualified call does the drawing; this local overload only builds its inputs.
  test_support::drawFigure129(padded, out1, out2, run.fs);
}

std::vector<double> pulses(size_t n) {
  std::vector<double> s(n);
  // A square wave of period 50: 25 samples at 0.3, then 25 at -0.2, so its extremes are 0.3 and
  // -0.2.
  for (size_t i = 0; i < n; ++i) s[i] = (i % 50) < 25 ? 0.3 : -0.2;
  return s;
}

void expectRange(const json& pair, double from, double to) {
  // A failing ASSERT returns only from this helper, and the calling test goes on.
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_DOUBLE_EQ(pair[0].get<double>(), from);
  EXPECT_DOUBLE_EQ(pair[1].get<double>(), to);
}

// Checks a curve by its spec, colour, solid style, point count, first and last x and y extremes,
// not by every sample.
void expectLine(const json& line, const char* spec, std::vector<double> colour,
                const std::vector<double>& y, double xFirst, double xLast) {
  EXPECT_EQ(line["spec"], spec);
  EXPECT_EQ(line["colour"].get<std::vector<double>>(), colour);
  EXPECT_EQ(line["style"], "-");
  EXPECT_EQ(line["points"].get<size_t>(), y.size());
  EXPECT_DOUBLE_EQ(line["xFirst"].get<double>(), xFirst);
  EXPECT_DOUBLE_EQ(line["xLast"].get<double>(), xLast);
  EXPECT_DOUBLE_EQ(line["yMin"].get<double>(), *std::min_element(y.begin(), y.end()));
  EXPECT_DOUBLE_EQ(line["yMax"].get<double>(), *std::max_element(y.begin(), y.end()));
}

class RunFigures : public GraphicsTest {};

TEST_F(RunFigures, Figure105ShowsBothResponsesWithLimitsScaleAndLegend) {
  const Run105 run{64,
                   response(64, 8, 10),
                   response(64, 20, -6),
                   10,
                   -6,
                   "Log",
                   "Res 1: Q =5 , L =10 ,energy =3.2 ,early energy =1.5",
                   "Res 2: Q =8 , L =-6 ,energy =-1.1 ,early energy =-4"};
  drawFigure105(run);

  const json figure = window(105);
  ASSERT_FALSE(figure.is_null());
  EXPECT_EQ(figure["number"], 105);
  EXPECT_EQ(figure["kind"], "figure");
  ASSERT_EQ(figure["axes"].size(), 1u);
  const json& axes = figure["axes"][0];
  ASSERT_EQ(axes["lines"].size(), 2u);
  // Drawn against element numbers 1 .. Fs + 1.
  expectLine(axes["lines"][0], "r", {1, 0, 0}, run.r1, 1, 65);
  expectLine(axes["lines"][1], "g", {0, 1, 0}, run.r2, 1, 65);
  expectRange(axes["xLim"], 0, 32);
  expectRange(axes["yLim"], 0, 40);
  EXPECT_EQ(axes["xLimMode"], "manual");
  EXPECT_EQ(axes["yLimMode"], "manual");
  EXPECT_EQ(axes["xScale"], "log");
  EXPECT_EQ(axes["fontSize"], 8);
  // Hold reads false because drawFigure105 turns it off after the second curve.
  EXPECT_EQ(axes["hold"], false);
  EXPECT_EQ(axes["title"], "Theoretical frequency reponses of 2 resonances");
  EXPECT_EQ(axes["xLabel"], "Frequency");
  EXPECT_EQ(axes["legend"], json::array({run.legend1, run.legend2}));
  EXPECT_EQ(model()["currentFigure"], 105);
}

TEST_F(RunFigures, ASecondRunOf105LeavesOnlyItsOwnCurves) {
  drawFigure105({64, response(64, 8, 10), response(64, 20, -6), 10, -6, "Log", "a1", "a2"});
  const double firstAxes = window(105)["axes"][0]["handle"].get<double>();

  const Run105 second{128, response(128, 30, 4), response(128, 50, 12), 4, 12, "Linear", "b1",
                      "b2"};
  drawFigure105(second);

  const json axes = window(105)["axes"][0];
  // The second run draws into the same axes object.
  EXPECT_EQ(axes["handle"].get<double>(), firstAxes);
  ASSERT_EQ(axes["lines"].size(), 2u);
  expectLine(axes["lines"][0], "r", {1, 0, 0}, second.r1, 1, 129);
  expectLine(axes["lines"][1], "g", {0, 1, 0}, second.r2, 1, 129);
  // Fs 128 gives x 0..64; levels 4 and 12 give m = 12, so y runs 0..42.
  expectRange(axes["xLim"], 0, 64);
  expectRange(axes["yLim"], 0, 42);
  EXPECT_EQ(axes["xScale"], "linear");
  EXPECT_EQ(axes["legend"], json::array({"b1", "b2"}));
  // One window only: the second run did not open another figure.
  EXPECT_EQ(model()["windows"].size(), 1u);
}

TEST_F(RunFigures, Figure129TilesTheSignalAndBothOutputs) {
  const int fs = 4096;
  const Run129 run{fs, pulses(10000), 3891};
  drawFigure129(run);

  const json figure = window(129);
  ASSERT_EQ(figure["axes"].size(), 3u);
  const char* titles[] = {"Signal", "Convolution of input and resonance 1 - INCL THRESHOLD",
                          "Convolution of input and resonance 2 - INCL THRESHOLD"};
  const char* specs[] = {"", "r", "g"};
  // The padded signal has 13891 samples over timp2; the outputs 13890 over timp3.
  const double ends[] = {13891.0 / fs, 13890.0 / fs, 13890.0 / fs};
  const size_t points[] = {13891, 13890, 13890};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const json& axes = figure["axes"][k];
    // The tile triple is rows, columns and index.
    EXPECT_EQ(axes["tile"], json::array({3, 1, k + 1}));
    EXPECT_EQ(axes["title"], titles[k]);
    // Only the bottom tile carries the "Time" label.
    EXPECT_EQ(axes["xLabel"], k == 2 ? "Time" : "");
    EXPECT_EQ(axes["fontSize"], 8);
    expectRange(axes["xLim"], 0, ends[k]);
    EXPECT_EQ(axes["xLimMode"], "manual");
    // x is set by hand to the end of each time axis, while y stays automatic.
    EXPECT_EQ(axes["yLimMode"], "auto");
    ASSERT_EQ(axes["lines"].size(), 1u);
    const json& line = axes["lines"][0];
    EXPECT_EQ(line["spec"], specs[k]);
    EXPECT_EQ(line["points"].get<size_t>(), points[k]);
    EXPECT_DOUBLE_EQ(line["xFirst"].get<double>(), 1.0 / fs);
    EXPECT_DOUBLE_EQ(line["xLast"].get<double>(), ends[k]);
  }
  // The padded signal: the source's extremes, and zeros after it.
  EXPECT_DOUBLE_EQ(figure["axes"][0]["lines"][0]["yMax"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(figure["axes"][0]["lines"][0]["yMin"].get<double>(), -0.2);
  // The curve without a line spec takes a colour of the default sequence, not red or
  // green.
  const auto colour = figure["axes"][0]["lines"][0]["colour"].get<std::vector<double>>();
  EXPECT_NE(colour, (std::vector<double>{1, 0, 0}));
  EXPECT_NE(colour, (std::vector<double>{0, 1, 0}));
}

TEST_F(RunFigures, ASecondRunReusesTheTilesAndReplacesTheirCurves) {
  drawFigure105({64, response(64, 8, 10), response(64, 20, -6), 10, -6, "Lin", "a1", "a2"});
  drawFigure129({4096, pulses(10000), 3891});
  std::vector<double> tiles;
  const json first = window(129);
  for (const auto& axes : first["axes"]) tiles.push_back(axes["handle"].get<double>());
  ASSERT_EQ(tiles.size(), 3u);

  drawFigure105({64, response(64, 9, 3), response(64, 21, 5), 3, 5, "Lin", "b1", "b2"});
  // 3000 + 1945 gives 4945 padded samples and 4944 output samples.
  drawFigure129({2048, pulses(3000), 1945});

  const json figure = window(129);
  ASSERT_EQ(figure["axes"].size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Each tile keeps its handle from the first run.
    EXPECT_EQ(figure["axes"][k]["handle"].get<double>(), tiles[static_cast<size_t>(k)]);
    ASSERT_EQ(figure["axes"][k]["lines"].size(), 1u);
    EXPECT_EQ(figure["axes"][k]["lines"][0]["points"].get<size_t>(), k == 0 ? 4945u : 4944u);
  }
  EXPECT_EQ(window(105)["axes"][0]["lines"].size(), 2u);
  // One entry per selection, in call order: 105 and 129, twice over.
  EXPECT_EQ(gfx::selectionLog(), (std::vector<double>{105, 129, 105, 129}));
  EXPECT_EQ(model()["currentFigure"], 129);
}

}  // namespace
