// The figures of whole runs (Low and High, pink bursts and a user file) read back point by point
// and compared with what the settings and the run's own source give when worked out
// independently: responses from the analog section, spectra by plain DFTs, energies by direct
// sums, convolutions by direct sums, energy-time curves by a plain-DFT analytic signal. The
// source itself is checked by value in run_sources_test.cpp; here it is read back from figure
// 100 and taken as the input.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/figure_table.h"
#include "engine/reference_model.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "support/figure_replays.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using engine_test::Curve;
using engine_test::Figure;
using engine_test::Panel;
using engine_test::RunSettings;
using std::vector;
using test_support::timeAxis;

// Formats numbers as the legend texts expect them, with up to ten significant digits and no
// trailing zeros: 4 gives "4", 0.51 gives "0.51".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Takes the vector by value, so the caller's curve is left as it was; used to move dB curves up or
// down.
vector<double> plus(vector<double> values, double shift) {
  for (double& v : values) v += shift;
  return values;
}

// Adds element by element over a's length, so b must have at least as many elements; both callers
// pass vectors of equal length.
vector<double> sum(const vector<double>& a, const vector<double>& b) {
  vector<double> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i];
  return out;
}

// The vector must not be empty, since the maximum is read through the iterator without a check.
double maxOf(const vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Sums only the first count squares, so count must not exceed v.size(); the early energy passes
// fewer samples than the whole response.
double sumOfSquares(const vector<double>& v, size_t count) {
  double energy = 0;
  for (size_t i = 0; i < count; ++i) energy += v[i] * v[i];
  return energy;
}

// Every figure a run with these settings draws from the source `sig`, except the spectrograms.
vector<Figure> runFigures(const RunSettings& run, const vector<double>& sig) {
  const int Fs = static_cast<int>(run.Fs);
  const bool pink = run.source1 == "Pink noise bursts", high = run.verbosity == "High";
  const std::string scale = run.xscale == "Log" ? "log" : "linear";
  // The larger of the two peak_dip values sets the upper y limits of figures 105 to 107; for
  // PinkLow, {8, -6} gives 8, so figure 105 spans 0 to 38 dB.
  const double m = std::max(run.peak_dip[0], run.peak_dip[1]);

  engine_test::ReferencePass pass[2];
  vector<double> response[2], outSpectrum[2];
  std::string levelText[2], thresholdText[2];
  for (int k = 0; k < 2; ++k) {
    // The discarded tail is round(Fs/20), so at Fs = 1024 it is 51 and each impulse response has
    // 973 samples.
    pass[k] = engine_test::referencePass(run.fo[k], run.Q[k], run.peak_dip[k], Fs, run.thresh[k],
                                         sig, static_cast<int>(std::round(Fs / 20.0)));
    // The grid has Fs + 1 points from 0 Hz up to Fs/2 and then the negative frequencies, each
    // stored in dB.
    for (const auto& h : engine_test::gridResponse(run.fo[k], run.Q[k], run.peak_dip[k], Fs)) {
      response[k].push_back(engine_test::db(std::abs(h)));
    }
    outSpectrum[k] = engine_test::levelsFromOneHertzDb(pass[k].outtotal, Fs);
    const vector<double>& h = pass[k].impresp;
    // The early window is two periods of the resonance: with Fs = 1024 and fo = 150, 2048 / 150 =
    // 13.65 rounds to 14 samples.
    const auto early = static_cast<size_t>(std::round(2.0 * Fs / run.fo[k]));
    const std::string energies =
        " ,energy =" + number(10 * std::log10(sumOfSquares(h, h.size()))) +
        " ,early energy =" + number(10 * std::log10(sumOfSquares(h, early)));
    const std::string q = "Res " + std::to_string(k + 1) + ": Q =" + number(run.Q[k]);
    levelText[k] = q + " , L =" + number(run.peak_dip[k]) + energies;
    thresholdText[k] = q + " , Thresh =" + number(run.thresh[k]) + energies;
  }
  // Both passes use the same source and impulse responses of equal length, so pass 0's extended
  // source serves as the original signal's spectrum.
  const vector<double> sigSpectrum = engine_test::levelsFromOneHertzDb(pass[0].sigExtended, Fs);
  const vector<double>&h1 = pass[0].impresp, &h2 = pass[1].impresp;
  const size_t length = h1.size(), lensig = sig.size();

  // A response moved so that its peak lies at the threshold, and the response moved so that
  // the level peak_dip lands at the threshold, added in amplitude to a 0 dB signal.
  auto atThreshold = [&](int k) { return plus(response[k], run.thresh[k] - maxOf(response[k])); };
  // Places the level peak_dip at the threshold, turns it to amplitude and adds a 0 dB signal: at
  // the peak the level is thresh, so thresh = -10 gives 20 log10(0.316 + 1) = 2.39 dB.
  auto effect = [&](int k) {
    vector<double> y(response[k].size());
    for (size_t i = 0; i < y.size(); ++i) {
      const double level = response[k][i] - run.peak_dip[k] + run.thresh[k];
      y[i] = 20 * std::log10(std::pow(10, level / 20) + 1);
    }
    return y;
  };
  // elementNumbers(n) counts from 1, so onGrid has the Fs + 1 positions of the grid response and
  // oneHertz the Fs positions of the levels taken from 1 Hz.
  const vector<double> onGrid = engine_test::elementNumbers(Fs + 1);
  const vector<double> oneHertz = engine_test::elementNumbers(Fs);
  const double half = Fs / 2.0;

  vector<Figure> figures;
  // The y limits are twice the source's largest sample either way.
  Panel input{.title = pink ? "Input Signal: pink noise bursts (start/stop transients tapered)"
                            : "Input Signal",
              .xLabel = "Samples at " + number(Fs) + " samples/s",
              .xLim = {{0, double(lensig)}},
              .yLim = {{-2 * maxOf(sig), 2 * maxOf(sig)}},
              .curves = {{"", engine_test::elementNumbers(lensig), {}}}};
  if (pink) {
    // The burst length in samples: 1024 × 0.05 = 51.2 rounds to 51 points.
    const auto L = static_cast<size_t>(std::round(run.Fs * run.lenburst));
    input.curves.push_back({"R", engine_test::elementNumbers(L), {}});
  }
  figures.push_back({100, {input}});

  figures.push_back(
      {105,
       {{.title = "Theoretical frequency reponses of 2 resonances",
         .xLabel = "Frequency",
         .legend = {levelText[0], levelText[1]},
         .xLim = {{0, half}},
         .yLim = {{0, m + 30}},
         .xScale = scale,
         .fontSize = 8,
         .curves = {{"r", onGrid, response[0], true}, {"g", onGrid, response[1], true}}}}});
  figures.push_back(
      {106,
       {{.title = "Theoretical frequency reponses from 2 resonances, INCL THRESHOLD",
         .xLabel = "Frequency",
         .legend = {"Effect of res 1 - INCL TRHESHHOLD", "Effect of res 2 - INCL TRHESHHOLD",
                    thresholdText[0], thresholdText[1]},
         .xLim = {{0, half}},
         .yLim = {{-90, m + 60}},
         .xScale = scale,
         .fontSize = 8,
         .curves = {{"b", onGrid, effect(0), true},
                    {"m", onGrid, effect(1), true},
                    {"b:", onGrid, atThreshold(0), true, 2},
                    {"m:", onGrid, atThreshold(1), true, 2}}}}});
  // The output and source spectra are lifted by 20 dB and drawn on the 1 Hz positions, while the
  // threshold curves stay on the grid positions.
  figures.push_back(
      {107,
       {{.title = "Theoretical frequency reponses OF OUTPUT from 2 resonances, INCL THRESHOLD",
         .xLabel = "Frequency",
         .legend = {"Output from res 1", "Output from res 2", "Original Signal", thresholdText[0],
                    thresholdText[1]},
         .xLim = {{0, half}},
         .yLim = {{-90, m + 80}},
         .xScale = scale,
         .fontSize = 8,
         .curves = {{"r", oneHertz, plus(outSpectrum[0], 20), true},
                    {"g", oneHertz, plus(outSpectrum[1], 20), true},
                    {"k", oneHertz, plus(sigSpectrum, 20), true, 1},
                    {"b:", onGrid, atThreshold(0), true, 2},
                    {"m:", onGrid, atThreshold(1), true, 2}}}}});

  const vector<double> timp = timeAxis(length, Fs);
  // The impulse-response figures show a tenth of the response's duration: 973 / 1024 / 10 is about
  // 0.095 s.
  const double peak = std::max(maxOf(h1), maxOf(h2)), shortTime = length / run.Fs / 10;
  figures.push_back({110,
                     {{.title = "Impulse reponses of 2 resonances",
                       .xLabel = "Time",
                       .legend = {"Res 1", "Res 2"},
                       .xLim = {{-0.01, shortTime}},
                       .yLim = {{-1.1 * peak, 1.1 * peak}},
                       .fontSize = 8,
                       .curves = {{"r", timp, h1}, {"g", timp, h2}}}}});

  vector<double> padded = sig;
  // Padding by the impulse-response length gives one sample more than a full convolution, so timp3
  // drops the last time to match the convolution's lensig + length - 1 points.
  padded.resize(lensig + length, 0.0);
  const vector<double> timp2 = timeAxis(padded.size(), Fs);
  const vector<double> timp3(timp2.begin(), timp2.end() - 1);
  // The x limits run from 0 to the last time of each axis, so the signal tile and the convolution
  // tiles differ by one sample period.
  const std::array<double, 2> toTimp2{0, timp2.back()}, toTimp3{0, timp3.back()};
  // The top tile of figures 125, 127 and 129: the source padded to timp2.
  const Panel signalTile{.tile = {3, 1, 1},
                         .title = "Signal",
                         .xLim = toTimp2,
                         .fontSize = 8,
                         .curves = {{"", timp2, padded}}};
  // Figures 120 to 127 are drawn only at "High" verbosity.
  if (high) {
    // levelsDb keeps bin 0, so these spectra start at 0 Hz; the panel's x limits still begin at 1
    // Hz.
    const vector<double> f = plus(engine_test::elementNumbers(Fs), -1);  // 0 .. Fs-1 Hz
    figures.push_back({120,
                       {{.title = "ETC of resonances",
                         .xLabel = "Time",
                         .legend = {"Res 1", "Res 2"},
                         .xLim = {{-0.01, shortTime}},
                         .yLim = {{-60, 100}},
                         .fontSize = 8,
                         .curves = {{"r", timp, engine_test::envelopeDb(h1), true},
                                    {"g", timp, engine_test::envelopeDb(h2), true}}}}});
    figures.push_back({122,
                       {{.title = "FFT of resonances (i.e. ACTUAL response - compare to Fig 105)",
                         .xLabel = "Frequency",
                         .legend = {"Res 1", "Res 2"},
                         .xLim = {{1, half}},
                         .xScale = scale,
                         .fontSize = 8,
                         .curves = {{"r", f, engine_test::levelsDb(h1, Fs), true},
                                    {"g", f, engine_test::levelsDb(h2, Fs), true}}}}});
    figures.push_back({123,
                       {{.title = "FFT of sum of resonances",
                         .xLabel = "Frequency",
                         .xLim = {{1, half}},
                         .xScale = scale,
                         .fontSize = 8,
                         .curves = {{"b", f, engine_test::levelsDb(sum(h1, h2), Fs), true}}}}});

    // The responses come first in these convolutions, unlike referencePass, which convolves the
    // source with the response; the lengths agree either way.
    const vector<double> convolution1 = engine_test::convolve(h1, sig);
    const vector<double> convolution2 = engine_test::convolve(h2, sig);
    figures.push_back({125,
                       {signalTile,
                        {.tile = {3, 1, 2},
                         .title = "Convolution of input and resonances (res 1)",
                         .xLim = toTimp3,
                         .fontSize = 8,
                         .curves = {{"r", timp3, convolution1}}},
                        {.tile = {3, 1, 3},
                         .title = "Convolution of input and resonances (res 2)",
                         .xLabel = "Time",
                         .xLim = toTimp3,
                         .fontSize = 8,
                         .curves = {{"g", timp3, convolution2}}}}});
    // One envelope of the padded source goes into both lower tiles of figure 127; it has one point
    // more than the convolution envelopes beside it.
    const Curve paddedEnvelope{"", timp2, engine_test::envelopeDb(padded), true};
    figures.push_back(
        {127,
         {signalTile,
          {.tile = {3, 1, 2},
           .title = "ETC of convolution of input and resonances (res 1)",
           .xLim = toTimp2,
           .fontSize = 8,
           .curves = {{"r", timp3, engine_test::envelopeDb(convolution1), true}, paddedEnvelope}},
          {.tile = {3, 1, 3},
           .title = "ETC of convolution of input and resonances (res 2)",
           .xLabel = "Time",
           .xLim = toTimp2,
           .fontSize = 8,
           .curves = {{"g", timp3, engine_test::envelopeDb(convolution2), true},
                      paddedEnvelope}}}});
  }

  // Drawn at every verbosity: each tile holds the level-matched output with the source added, as
  // referencePass builds it.
  figures.push_back({129,
                     {signalTile,
                      {.tile = {3, 1, 2},
                       .title = "Convolution of input and resonance 1 - INCL THRESHOLD",
                       .xLim = toTimp3,
                       .fontSize = 8,
                       .curves = {{"r", timp3, pass[0].outtotal}}},
                      {.tile = {3, 1, 3},
                       .title = "Convolution of input and resonance 2 - INCL THRESHOLD",
                       .xLabel = "Time",
                       .xLim = toTimp3,
                       .fontSize = 8,
                       .curves = {{"g", timp3, pass[1].outtotal}}}}});

  if (high) {
    // Both outputs share the source's length and the impulse-response length, so they add element
    // by element.
    const vector<double> summed = sum(pass[0].outtotal, pass[1].outtotal);
    figures.push_back(
        {130,
         {{.tile = {2, 1, 1},
           .title = "Impulse response of Convolution of input and resonances (ALL RES.S) - "
                    "INCL THRESHOLD",
           .xLim = toTimp3,
           .fontSize = 8,
           .curves = {{"", timp3, summed}}},
          {.tile = {2, 1, 2},
           .title = "ETC of Convolution of input and resonances (BOTH RES.S) - INCL THRESHOLD",
           .xLabel = "Time",
           .xLim = toTimp3,
           .fontSize = 8,
           .curves = {{"", timp3, engine_test::envelopeDb(summed), true}}}}});
  }
  return figures;
}

// One parameter set of a whole run; fo, Q, peak_dip and thresh each hold the values of resonance 1
// and resonance 2.
struct RunCase {
  const char* name;
  const char* source1;
  const char* verbosity;
  const char* xscale;
  vector<double> fo, Q, peak_dip, thresh;
};

const RunCase kRuns[] = {
    {"PinkLow", "Pink noise bursts", "Low", "Log", {150, 300}, {4, 6}, {8, -6}, {-10, -3}},
    {"PinkHigh", "Pink noise bursts", "High", "Lin", {210, 90}, {3, 9}, {-4, 12}, {-6, -15}},
    {"UserFileHigh", "User wave file", "High", "Linear", {120, 330}, {7, 2}, {10, 5}, {-20, 0}},
};

// Lets googletest print a case by its name rather than by its bytes.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class RunFigureContentsTest : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override { gfx::resetModel(); }
  rt::ConsoleCapture console;
  test_support::ScratchFolder folder;
};

TEST_P(RunFigureContentsTest, EveryFigureShowsWhatTheSettingsAndTheSourceGive) {
  const RunCase& c = GetParam();
  RunSettings run;
  // A low rate keeps the plain O(n^2) sums in the expected figures fast enough.
  run.Fs = 1024;
  run.f0 = 20;
  run.f1 = 500;
  run.lenburst = 0.05;
  run.source1 = c.source1;
  run.verbosity = c.verbosity;
  run.xscale = c.xscale;
  run.fo = c.fo;
  run.Q = c.Q;
  run.peak_dip = c.peak_dip;
  run.thresh = c.thresh;
  if (run.source1 == "User wave file") {
    // Two channels at the run's rate, so the source is their mean, not resampled.
    vector<double> frames(2 * 1200);
    for (size_t i = 0; i < 1200; ++i) {
      // The left channel decays slowly, and the right one adds a 0.2 spike every 250 samples, from
      // sample 3 on.
      frames[2 * i] = 0.4 * std::sin(0.07 * i) * std::exp(-i / 700.0);
      frames[2 * i + 1] = 0.3 * std::sin(1.3 * i + 0.4) + (i % 250 == 3 ? 0.2 : 0.0);
    }
    test_support::writeWaveSamples(folder / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1024,
                                   frames);
    run.user_input = folder / "take.wav";
  }
  // Graphics were reset in SetUp, so the figures read back are only those of this run.
  run.run();

  const nlohmann::json input = engine_test::figure(100);
  ASSERT_FALSE(input.is_null());
  // The source is the YData of the first line on figure 100's first axes, the curve drawn from
  // sig.
  const vector<double> sig = engine_test::lineData(input["axes"][0]["lines"][0], "YData");
  // runFigures depends on the verbosity, so each case checks only the figures its run draws; the
  // spectrograms are not among them.
  for (const Figure& figure : runFigures(run, sig)) engine_test::expectFigure(figure);
}

// Each case is named after its RunCase name, so the test names read PinkLow, PinkHigh and
// UserFileHigh.
INSTANTIATE_TEST_SUITE_P(LowAndHigh, RunFigureContentsTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
