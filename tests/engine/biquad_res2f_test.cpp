/*
 * Drives the interpreted function biquad_res2f through rt::callFunction with 14 positional inputs
 * and five outputs: the signal spectrum, the level response on a 1 Hz grid, the impulse response,
 * the total output and a fifth array of Fs elements. ModelCall holds the inputs with defaults that
 * each test changes in part. The fixture resets the graphics model and captures the console around
 * each test. SoundCapture and a scratch folder catch what is played and written. The figure tests
 * read each figure back through the tables of figure_table.h.
 */
#include "engine/biquad_res2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/figure_table.h"
#include "engine/reference_model.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/describe.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"
#include "support/figure_replays.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using rt::NumArray;

struct ModelCall {
  // Defaults give Fs = 1024 and fo = 150; thresh is a level in dB.
  double fo = 150, Q = 4, peakDip = 8, Fs = 1024, thresh = -10;
  std::vector<double> sig;
  // Computed once from the default Fs: round(1024 / 20) = 51. A test that changes Fs must set
  // garbage again.
  double garbage = std::round(Fs / 20);
  double play = 0, fig = 0, gain1 = 1, savfiles = 0, p = 1;
  std::string path = ".";

  // The first input is Fs + 1, which is 1025 by default. Then come the other inputs in the
  // function's declared order; moving one would shift every later input.
  std::vector<NumArray> run() const {
    return rt::callFunction(
        "biquad_res2f", 5,
        {NumArray::scalar(Fs + 1), NumArray::scalar(fo), NumArray::scalar(Q),
         NumArray::scalar(peakDip), NumArray::scalar(Fs), NumArray::scalar(thresh),
         NumArray::row(sig), NumArray::scalar(garbage), NumArray::scalar(play),
         NumArray::scalar(fig), NumArray::scalar(gain1), NumArray::scalar(savfiles),
         NumArray::scalar(p), NumArray::text(path)});
  }
};

// A short deterministic source: two tones and a click.
std::vector<double> testSignal(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    // Tones of 0.3 and 1.7 radians per sample, plus a click of 0.3 at sample 40 only.
    x[i] = 0.2 * std::sin(0.3 * i) + 0.1 * std::sin(1.7 * i + 0.5) + (i == 40 ? 0.3 : 0.0);
  }
  return x;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
  // An assertion rather than an expectation, so a length mismatch stops before indexing past the
  // end.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i], want[i], tolerance) << "at sample " << i;
  }
}

class BiquadTest : public ::testing::Test {
 protected:
  // A fresh graphics model makes figure numbers and the selection log start empty in every test.
  void SetUp() override { gfx::resetModel(); }
  // A member, so console.text() holds only what the current test printed.
  rt::ConsoleCapture console;
};

TEST_F(BiquadTest, ZeroLevelGivesAUnitResponseAndAnImpulse) {
  ModelCall call;
  // A level of 0 dB makes every level zero and the impulse response a unit impulse.
  call.peakDip = 0;
  call.sig = testSignal(100);
  const auto results = call.run();
  for (double level : results[1].realData()) ASSERT_EQ(level, 0.0);
  const std::vector<double> impresp = results[2].realData();
  // The impulse length is Fs minus garbage: 1024 - 51 = 973.
  ASSERT_EQ(impresp.size(), 973u);
  EXPECT_NEAR(impresp[0], 1.0, 1e-12);
  for (size_t i = 1; i < impresp.size(); ++i) ASSERT_NEAR(impresp[i], 0.0, 1e-12);
}

TEST_F(BiquadTest, LevelResponseOnTheOneHertzGrid) {
  struct Case {
    double fo, Q, peakDip, Fs;
    // As above: 4096 - round(4096 / 20) = 4096 - 205 = 3891.
    size_t impulseLength;
  } cases[] = {{500, 5, 10, 4096, 3891},
               {1000, 0.8, -12, 4096, 3891},
               {100, 20, 6, 1024, 973},
               {2048, 3, 4, 4096, 3891}};
  for (const Case& c : cases) {
    ModelCall call;
    call.fo = c.fo;
    call.Q = c.Q;
    call.peakDip = c.peakDip;
    call.Fs = c.Fs;
    call.garbage = std::round(c.Fs / 20);
    call.sig = testSignal(300);
    const auto results = call.run();
    const NumArray& freqrespp = results[1];
    const auto Fs = static_cast<int64_t>(c.Fs);
    ASSERT_EQ(freqrespp.numel(), Fs + 1);
    // at() counts from 1, so element fo + 1 holds the level at fo Hz and must equal peakDip.
    // Element 1, at 0 Hz, is 0 dB.
    EXPECT_NEAR(freqrespp.at(static_cast<int64_t>(c.fo) + 1), c.peakDip, 1e-9) << c.fo;
    EXPECT_NEAR(freqrespp.at(1), 0.0, 1e-12);
    // The element just above Fs/2 repeats the one at Fs/2.
    EXPECT_EQ(freqrespp.at(Fs / 2 + 1), freqrespp.at(Fs / 2 + 2));
    EXPECT_EQ(results[2].numel(), static_cast<int64_t>(c.impulseLength));
    EXPECT_EQ(results[0].numel(), Fs);
    // Full convolution length: signal length plus impulse length minus one, e.g. 300 + 973 - 1 =
    // 1272.
    EXPECT_EQ(results[3].numel(), 300 + static_cast<int64_t>(c.impulseLength) - 1);
    EXPECT_EQ(results[4].numel(), Fs);
  }
}

TEST_F(BiquadTest, OutputMatchesAnIndependentComputation) {
  ModelCall call;
  call.sig = testSignal(600);
  const auto results = call.run();
  const engine_test::ReferencePass want =
      engine_test::referencePass(call.fo, call.Q, call.peakDip, 1024, call.thresh, call.sig, 51);
  expectNear(results[2].realData(), want.impresp, 1e-10);
  expectNear(results[3].realData(), want.outtotal, 1e-9);

  // The spectra: element i holds i Hz of the first Fs samples, the last repeats the one before.
  const std::vector<double> sigfreq = results[0].realData();
  EXPECT_NEAR(sigfreq[99], 20 * std::log10(engine_test::binMagnitude(want.sigExtended, 1024, 100)),
              1e-9);
  // The last element repeats the one before it.
  EXPECT_EQ(sigfreq[1023], sigfreq[1022]);
}

TEST_F(BiquadTest, PlaysResultAndSourceInTurnAndWritesWhatItPlayed) {
  test_support::ScratchFolder folder;
  ModelCall call;
  call.sig = testSignal(500);
  call.play = 1;
  call.gain1 = 1;
  call.savfiles = 1;
  // p = 2 plays the sequence twice.
  call.p = 2;
  call.path = folder.path().string();
  audio::SoundCapture sound;
  const auto results = call.run();

  const std::vector<double> outtotal = results[3].realData();
  const size_t N = outtotal.size();
  std::vector<double> source = call.sig;
  source.resize(N, 0.0);
  ASSERT_EQ(sound.sounds().size(), 1u);
  const audio::CapturedSound& played = sound.sounds()[0];
  EXPECT_EQ(played.rate, 1024);
  // Each pass is outtotal (N), 512 zeros, the zero-padded source (N) and 512 zeros: 2N + 1024
  // samples. Two passes give 4N + 2048.
  ASSERT_EQ(played.samples.size(), 4 * N + 2 * 1024);
  // outtotal, 0.5 s of silence, source, silence, twice; all at 0.4 times the gain.
  for (size_t i = 0; i < N; ++i) {
    for (size_t turn = 0; turn < 2; ++turn) {
      // Start of pass `turn`; the source follows its outtotal after N + 512 samples.
      const size_t at = turn * (2 * N + 1024);
      // With gain1 = 1 the playback scale is 0.4.
      ASSERT_DOUBLE_EQ(played.samples[at + i], 0.4 * outtotal[i]);
      ASSERT_DOUBLE_EQ(played.samples[at + N + 512 + i], 0.4 * source[i]);
    }
  }
  // Only the gap after the first outtotal is checked for silence.
  for (size_t i = 0; i < 512; ++i) ASSERT_EQ(played.samples[N + i], 0.0);

  // The files are written after the playback, so they hold the played scaling.
  const double step = 1.0 / 32768;
  std::vector<double> scaled(N), scaledSource(N);
  for (size_t i = 0; i < N; ++i) {
    scaled[i] = 0.4 * outtotal[i];
    scaledSource[i] = 0.4 * source[i];
  }
  expectNear(test_support::readWaveSamples(folder / "res2out.wav"), scaled, step);
  expectNear(test_support::readWaveSamples(folder / "input.wav"), scaledSource, step);
}

TEST_F(BiquadTest, GainOfTwoAndAHalfPlaysAtFullScaleAndFilesAreUnscaledWithoutPlaying) {
  test_support::ScratchFolder folder;
  ModelCall call;
  call.sig = testSignal(300);
  call.play = 1;
  // 0.4 × 2.5 = 1, so the played samples equal outtotal exactly.
  call.gain1 = 2.5;
  audio::SoundCapture sound;
  const std::vector<double> outtotal = call.run()[3].realData();
  ASSERT_EQ(sound.sounds().size(), 1u);
  for (size_t i = 0; i < outtotal.size(); ++i) {
    ASSERT_DOUBLE_EQ(sound.sounds()[0].samples[i], outtotal[i]);
  }

  call.play = 0;
  call.savfiles = 1;
  call.path = folder.path().string();
  call.run();
  // The second call does not play, so there is still only one captured sound.
  EXPECT_EQ(sound.sounds().size(), 1u);
  // With p at its default of 1 the output file is res1out.wav, where p = 2 above gave res2out.wav.
  // It holds the unscaled output.
  expectNear(test_support::readWaveSamples(folder / "res1out.wav"), outtotal, 1.0 / 32768);
}

TEST_F(BiquadTest, OutsideARunEachCallWithoutASoundDeviceWarnsAndStillWritesItsFiles) {
  test_support::ScratchFolder folder;
  ModelCall call;
  call.sig = testSignal(300);
  call.play = 1;
  call.savfiles = 1;
  call.path = folder.path().string();
  audio::SoundCapture sound;
  // Every play attempt now acts as if no sound device exists.
  sound.actAsNoDevice();
  for (int i = 0; i < 2; ++i) call.run();
  size_t warnings = 0;
  // Each search starts one past the previous hit, so every warning is counted once.
  for (size_t at = console.text().find("Warning: cannot play the sound"); at != std::string::npos;
       at = console.text().find("Warning: cannot play the sound", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u) << console.text();
  // Both calls write the same two names, so the folder still holds just those two files.
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"input.wav", "res1out.wav"}));
}

TEST_F(BiquadTest, QAtOrBelowOneHalfFailsAtTheResonanceBinBeforeAnySoundOrFile) {
  // A fresh folder and capture for each Q, so each case is judged alone.
  for (double Q : {0.5, 0.3}) {
    test_support::ScratchFolder folder;
    ModelCall call;
    call.Q = Q;
    call.sig = testSignal(200);
    call.play = 1;
    call.savfiles = 1;
    call.path = folder.path().string();
    audio::SoundCapture sound;
    try {
      call.run();
      FAIL() << "Q " << Q << " must fail";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
      ASSERT_FALSE(e.frames().empty());
      EXPECT_EQ(e.frames().front().function, "biquad_res2f");
      EXPECT_EQ(e.frames().front().line, 95);
    }
    EXPECT_TRUE(sound.sounds().empty());
    EXPECT_TRUE(folder.files().empty());
  }
}

TEST_F(BiquadTest, EchoesKWoWnThenTheNoticesOfLongInputs) {
  ModelCall call;
  call.peakDip = 20 * std::log10(2.0);  // k = 1
  call.fo = 100;
  call.Q = 1 / std::sqrt(2.0);  // zeta^2 = 1/2
  call.sig = testSignal(2000);  // longer than Fs: each of the four spectra gives the notice
  call.run();
  const std::string notice = "ans = 'Fs < size of input vector.  OK?'\n";
  // Wo = 2π × 100 = 628.3185, and Wn = Wo / √2 = 444.2883 for zeta² = 1/2.
  EXPECT_EQ(console.text(),
            "k = 1\nWo = 628.3185\nWn = 444.2883\n" + notice + notice + notice + notice);

  console.clear();
  // 10 + 973 - 1 = 982 is below 1024.
  call.sig = testSignal(10);  // N = 10 + 973 - 1 is below Fs: no notice
  call.run();
  EXPECT_EQ(console.text().find("ans"), std::string::npos);
}

TEST_F(BiquadTest, DiagnosticFiguresChangeNoResult) {
  ModelCall call;
  call.sig = testSignal(400);
  const auto plain = call.run();
  // With fig = 0 no figure is selected.
  EXPECT_TRUE(gfx::selectionLog().empty());
  call.fig = 1;
  const auto drawn = call.run();
  // Turning figures on leaves all five outputs bit for bit the same.
  for (size_t r = 0; r < 5; ++r) EXPECT_EQ(plain[r].realData(), drawn[r].realData()) << r;

  std::vector<double> figures;
  for (double f : gfx::selectionLog()) {
    // Consecutive selections of the same figure collapse into one entry; figures 2 and 7 are never
    // selected.
    if (figures.empty() || figures.back() != f) figures.push_back(f);
  }
  EXPECT_EQ(figures, (std::vector<double>{1, 3, 4, 5, 6, 8, 9, 10, 11}));
  // With fig = 2 nothing is drawn either.
  call.fig = 2;
  gfx::clearSelectionLog();
  call.run();
  EXPECT_TRUE(gfx::selectionLog().empty());
}

// The nine figures of one call with fig = 1, against the section, plain DFTs and direct sums.
// Playing is on: figure 11 shows the signals before their playback scaling.
TEST_F(BiquadTest, DiagnosticFiguresShowTheModelAndItsSignals) {
  using engine_test::Figure;
  using engine_test::levelsDb;
  using engine_test::levelsFromOneHertzDb;
  using test_support::timeAxis;
  ModelCall call;
  call.sig = testSignal(400);
  call.fig = 1;
  call.play = 1;
  call.gain1 = 2;
  audio::SoundCapture sound;
  call.run();

  // The call keeps its default sample rate.
  const int Fs = 1024;
  const engine_test::ReferencePass pass =
      engine_test::referencePass(call.fo, call.Q, call.peakDip, Fs, call.thresh, call.sig, 51);
  std::vector<double> f, level, phase;  // on the grid 0 .. Fs Hz (negative frequencies above Fs/2)
  for (const auto& h : engine_test::gridResponse(call.fo, call.Q, call.peakDip, Fs)) {
    f.push_back(static_cast<double>(f.size()));
    level.push_back(engine_test::db(std::abs(h)));
    phase.push_back(std::arg(h) * 90 / M_PI);  // half the degrees
  }
  const std::vector<double>& h = pass.impresp;
  std::vector<double> squared(h.size());
  for (size_t i = 0; i < h.size(); ++i) squared[i] = h[i] * h[i];
  const std::vector<double> t = timeAxis(h.size(), Fs), t1 = timeAxis(pass.outtotal.size(), Fs);
  const std::vector<double> bins = engine_test::elementNumbers(Fs);
  // The grid without its last point, Fs, so its length matches the Fs-element spectra.
  const std::vector<double> hertz(f.begin(), f.end() - 1);  // 0 .. Fs-1
  const std::vector<double> sigfreq = levelsFromOneHertzDb(pass.sigExtended, Fs);
  const std::vector<double> outfreq = levelsFromOneHertzDb(pass.filtered, Fs);
  const std::vector<double> outtotalfreq = levelsFromOneHertzDb(pass.outtotal, Fs);
  // respeak counts from 1; peak is its zero-based index.
  const size_t peak = static_cast<size_t>(pass.respeak) - 1;
  std::vector<double> outfreq2 = outfreq, effect = outtotalfreq;
  // Shifts the filtered spectrum so that its level at the peak equals the signal's level there.
  for (double& v : outfreq2) v += sigfreq[peak] - outfreq[peak];
  // The effect is the total output's level minus the signal's level, in dB, bin by bin.
  for (size_t i = 0; i < effect.size(); ++i) effect[i] -= sigfreq[i];

  // Figure 8 is the only one with zoom left off. Curves flagged true are compared as levels.
  const Figure figures[] = {
      {1,
       {{.tile = {2, 1, 1},
         .title = "Analytical frequency and phase response of biquad",
         .xLim = {{0, 20000}},
         .yLim = {{0, 140}},
         .curves = {{"", f, level, true}}},
        {.tile = {2, 1, 2}, .xLim = {{0, 20000}}, .yLim = {{-90, 90}}, .curves = {{"", f, phase}}}},
       true},
      {3,
       {{.title = "Biquad impulse response", .xLabel = "Seconds", .curves = {{"", t, h}}}},
       true},
      {4,
       {{.tile = {4, 1, 1},
         .title = "Biquad impulse response, IR^2, ETC, and and IFFT of IR",
         .curves = {{"", t, h}}},
        {.tile = {4, 1, 2}, .curves = {{"", t, squared}}},
        {.tile = {4, 1, 3}, .curves = {{"", t, engine_test::envelopeDb(h), true}}},
        {.tile = {4, 1, 4}, .xScale = "log", .curves = {{"b", hertz, levelsDb(h, Fs), true}}}},
       true},
      {5,
       {{.tile = {2, 1, 1},
         .title = "Signal frequency response and signal*biquad frequency response ",
         .curves = {{"", bins, sigfreq, true}}},
        {.tile = {2, 1, 2}, .curves = {{"", bins, outfreq, true}}}},
       true},
      {6,
       {{.tile = {2, 1, 1},
         .title = "As in fig 5 but normalized (peak of res. = sig level at Wn (=" +
                  std::to_string(pass.respeak) + "Hz ; not necessarily = fo))",
         .curves = {{"", bins, sigfreq, true}}},
        {.tile = {2, 1, 2}, .curves = {{"", bins, outfreq2, true}}}},
       true},
      {8,
       {{.title = "Signal frequency response and total output (incl \"thresh\" of-10 dB)",
         .legend = {"sig", "TOTAL output"},
         .curves = {{"green", hertz, sigfreq, true}, {"red--", hertz, outtotalfreq, true}}}}},
      {9,
       {{.title = "EFFECT of added resonance [(sig+adjusted res) - sig]",
         .curves = {{"", bins, effect}}}},
       true},
      {10,
       {{.tile = {2, 1, 1}, .curves = {{"", t1, pass.sigExtended}}},
        {.tile = {2, 1, 2},
         .title = "Signal, signal + signal convolved with res (adjusted by \"thresh\" dB)",
         .curves = {{"", t1, pass.outtotal}}}},
       true},
      {11,
       {{.tile = {6, 1, 1}, .curves = {{"", t1, pass.sigExtended}}},
        {.tile = {6, 1, 2}, .curves = {{"", t1, pass.outtotal}}},
        {.tile = {6, 1, 3},
         .xScale = "log",
         .curves = {{"b", hertz, levelsDb(pass.sigExtended, Fs), true}}},
        {.tile = {6, 1, 4},
         .xScale = "log",
         .curves = {{"b", hertz, levelsDb(pass.outtotal, Fs), true}}},
        {.tile = {6, 1, 5},
         .title = "Final results (after normalization)",
         .curves = {{"", bins, effect}}}},
       true},
  };
  // Each figure is checked under its own trace, so one failure does not hide the rest.
  for (const Figure& figure : figures) engine_test::expectFigure(figure);
}

TEST_F(BiquadTest, CountChecksNameLineSeven) {
  // Fifteen inputs are one more than the 14 declared.
  std::vector<NumArray> fifteen(15, NumArray::scalar(1));
  try {
    rt::callFunction("biquad_res2f", 5, fifteen);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(),
                 "Run-time Error: File: biquad_res2f Line: 7 Column: 1 The function "
                 "\"biquad_res2f\" was called with more than the declared number of inputs (14).");
  }
}

}  // namespace
