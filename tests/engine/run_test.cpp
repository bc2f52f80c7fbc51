/*
 * Tests whole runs of the engine: each test sets fields of a RunSettings, calls run(), then checks
 * the described graphics model (figures, dialogs, drawing order), the captured console text, saved
 * WAV files, captured sound or the thrown rt::Error. The fixture calls resetModel and
 * clearSelectionLog before every test, so figures, dialogs and the drawing order seen by a test
 * come from its own runs. Tests that run more than once clear the state themselves between runs.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/reference_model.h"
#include "engine/run_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/model.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using engine_test::figure;
using engine_test::RunSettings;
using test_support::ScratchFolder;

// A 16-bit stereo file of `frames` frames at `rate`; gives the samples as read back.
std::vector<double> writeStereo(const std::string& path, int rate, int frames) {
  // Left and right samples alternate, so frame i sits at 2i and 2i+1.
  std::vector<double> interleaved(2 * frames);
  for (int i = 0; i < frames; ++i) {
    // Left channel: a sine of amplitude 0.3 that decays with time.
    interleaved[2 * i] = 0.3 * std::sin(0.05 * i) * std::exp(-i / 800.0);
    // Right channel: a sine of 0.2 plus a 0.25 spike at frames 7, 307, 607 and so on, never above
    // 0.45, well inside the 16-bit range.
    interleaved[2 * i + 1] = 0.2 * std::sin(0.9 * i + 1) + (i % 300 == 7 ? 0.25 : 0.0);
  }
  test_support::writeWaveSamples(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate, interleaved);
  // The values read back carry the 16-bit rounding, so expected results built from them match what
  // the engine reads.
  return test_support::readWaveSamples(path);
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::resetModel();
    gfx::clearSelectionLog();
  }
  // Holds all console output from fixture construction on; RunFiguresAndTheirTexts counts echoes
  // in it.
  rt::ConsoleCapture console;
};

TEST_F(RunTest, PinkBurstSourceLengths) {
  struct Case {
    double Fs, lenburst;
    int length;
  } cases[] = {{4096, 0.5, 13652}, {4096, 0.1, 10376}, {44100, 0.5, 147000}};
  for (const Case& c : cases) {
    RunSettings run;
    run.Fs = c.Fs;
    run.lenburst = c.lenburst;
    run.run();
    const auto input = figure(100);
    ASSERT_FALSE(input.is_null());
    const auto& lines = input["axes"][0]["lines"];
    ASSERT_EQ(lines.size(), 2u) << "the source and the taper";
    EXPECT_EQ(lines[0]["points"], c.length) << c.Fs << " " << c.lenburst;
    // The taper has round(Fs × lenburst) points, e.g. 4096 × 0.1 = 409.6 gives 410.
    EXPECT_EQ(lines[1]["points"], std::max<int>(std::lround(c.Fs * c.lenburst), 0));
    // The 1e-12 slack only absorbs floating-point rounding of the 0.2 scale.
    EXPECT_LE(lines[0]["yMax"].get<double>(), 0.2 + 1e-12);
    EXPECT_EQ(input["axes"][0]["title"],
              "Input Signal: pink noise bursts (start/stop transients tapered)");
  }
}

TEST_F(RunTest, PinkBurstsHaveTheirZeroedSampleAndGaps) {
  ScratchFolder folder;
  RunSettings run;
  run.savfiles = 1;
  run.path = folder.path().string();
  run.run();
  const std::vector<double> input = test_support::readWaveSamples(folder / "input.wav");
  // The saved input is the source plus 3891 samples of padding, less one; figure 129's second axes
  // has the same count.
  ASSERT_EQ(input.size(), 13652u + 3891 - 1);
  // Bursts of 2048 samples (taper of 27 at each end), each followed by 1365 zeros.
  for (int burst = 0; burst < 4; ++burst) {
    const int start = burst * (2048 + 1365);
    EXPECT_EQ(input[start], 0.0);
    // Index 1228 is the 1229th sample, and round(0.3 × 4096) = round(1228.8) = 1229 when counting
    // from one.
    EXPECT_EQ(input[start + 1228], 0.0) << "sample round(0.3 Fs) of burst " << burst;
    EXPECT_EQ(input[start + 2047], 0.0);
    for (int i = 2048; i < 2048 + 1365; ++i) ASSERT_EQ(input[start + i], 0.0);
    double peak = 0;
    for (int i = 0; i < 2048; ++i) peak = std::max(peak, input[start + i]);
    // Each burst peaks at 1 before the taper and the scale of 0.2.
    EXPECT_LE(peak, 0.2 + 1.0 / 32768);
  }
}

TEST_F(RunTest, ChecksOpenTheirDialogsAndTheRunGoesOn) {
  // Both checks are strict: a value exactly at its limit passes, the next one below does not.
  // 2.5 x 1638.4 is 4096 exactly; 1638.400000001 puts the limit just above 4096.
  const double f1Limit = 1.2 * 1638.4;
  struct Case {
    double Fs, f1;
    std::vector<double> fo;
    std::vector<std::string> messages;
  } cases[] = {
      {4096,
       2000,
       {1000, 2000},
       {"Increase Fs!", "Increase Min Frequency (spectrogram) to see both resonances!"}},
      {4096, f1Limit, {1000, 1638.4}, {}},  // Fs exactly 2.5 max(fo), f1 exactly 1.2 max(fo)
      {4096, 2400, {1638.400000001, 1000}, {"Increase Fs!"}},
      {4096,
       std::nextafter(f1Limit, 0.0),
       {1638.4, 1000},
       {"Increase Min Frequency (spectrogram) to see both resonances!"}},
      {4096, 2000, {500, 1500}, {}},
  };
  // Dialogs from earlier cases would otherwise pile up in the model and spoil the message list.
  for (const Case& c : cases) {
    gfx::resetModel();
    RunSettings run;
    run.Fs = c.Fs;
    run.f1 = c.f1;
    run.fo = c.fo;
    run.run();
    std::vector<std::string> messages;
    const nlohmann::json described = engine_test::model();
    for (const auto& dialog : described["dialogs"]) {
      EXPECT_EQ(dialog["kind"], "error");
      EXPECT_EQ(dialog["title"], "Bad Input");
      EXPECT_EQ(dialog["mode"], "modal");
      messages.push_back(dialog["message"]);
    }
    // When both checks fail, the Fs message comes before the f1 message.
    EXPECT_EQ(messages, c.messages);
    // Figure 129 is the last figure of a Low run, so its presence shows the dialogs did not stop
    // it.
    EXPECT_FALSE(figure(129).is_null()) << "the run went on";
  }
}

TEST_F(RunTest, DrawingOrderFollowsTheVerbosity) {
  RunSettings run;
  run.run();
  // The default verbosity draws these six figures.
  EXPECT_EQ(engine_test::drawingOrder(), (std::vector<double>{100, 105, 106, 107, 110, 129}));

  gfx::clearSelectionLog();
  run.verbosity = "High";
  run.run();
  EXPECT_EQ(engine_test::drawingOrder(),
            (std::vector<double>{100, 105, 106, 107, 110, 120, 122, 123, 125, 127, 129, 130, 230,
                                 240, 250, 260, 270}));

  gfx::clearSelectionLog();
  // The spectrogram option adds figure 231, 241, ... right after each of 230, 240, ..., 270.
  run.plotspect = 1;
  run.run();
  EXPECT_EQ(engine_test::drawingOrder(),
            (std::vector<double>{100, 105, 106, 107, 110, 120, 122, 123, 125, 127, 129,
                                 130, 230, 231, 240, 241, 250, 251, 260, 261, 270, 271}));

  gfx::clearSelectionLog();
  // Any text other than "High" gives the default list again.
  run.verbosity = "high";  // only the exact text counts
  run.run();
  EXPECT_EQ(engine_test::drawingOrder(), (std::vector<double>{100, 105, 106, 107, 110, 129}));
}

TEST_F(RunTest, RunFiguresAndTheirTexts) {
  RunSettings run;
  run.Q = {5, 8};
  run.peak_dip = {10, -6};
  run.run();
  // If the first run's curves stayed, the line counts below would double.
  run.run();  // a second run leaves only its own curves

  const auto f105 = figure(105)["axes"][0];
  ASSERT_EQ(f105["lines"].size(), 2u);
  // 4097 points span 0 to 2048 Hz, i.e. 0 to Fs/2 at 4096 Hz.
  EXPECT_EQ(f105["lines"][0]["points"], 4097);
  EXPECT_EQ(f105["xLim"], (std::vector<double>{0, 2048}));
  EXPECT_EQ(f105["yLim"], (std::vector<double>{0, 40}));
  EXPECT_EQ(f105["title"], "Theoretical frequency reponses of 2 resonances");
  const std::string first = f105["legend"][0], second = f105["legend"][1];
  // rfind(prefix, 0) == 0 checks that the legend starts with the prefix; the energy values after
  // it are not fixed.
  EXPECT_EQ(first.rfind("Res 1: Q =5 , L =10 ,energy =", 0), 0u) << first;
  EXPECT_NE(first.find(" ,early energy ="), std::string::npos);
  EXPECT_EQ(second.rfind("Res 2: Q =8 , L =-6 ,energy =", 0), 0u) << second;

  const auto f106 = figure(106)["axes"][0];
  ASSERT_EQ(f106["lines"].size(), 4u);
  // The dotted curves peak exactly at the thresholds.
  EXPECT_EQ(f106["lines"][2]["spec"], "b:");
  EXPECT_NEAR(f106["lines"][2]["yMax"].get<double>(), -20, 1e-12);
  EXPECT_EQ(f106["lines"][2]["width"], 2);
  EXPECT_EQ(f106["yLim"], (std::vector<double>{-90, 70}));
  EXPECT_EQ(f106["legend"][0], "Effect of res 1 - INCL TRHESHHOLD");
  const std::string threshold = f106["legend"][2];
  EXPECT_EQ(threshold.rfind("Res 1: Q =5 , Thresh =-20 ,energy =", 0), 0u) << threshold;

  const auto f107 = figure(107)["axes"][0];
  ASSERT_EQ(f107["lines"].size(), 5u);
  EXPECT_EQ(f107["lines"][2]["spec"], "k");
  EXPECT_EQ(f107["legend"].size(), 5u);
  EXPECT_EQ(f107["yLim"], (std::vector<double>{-90, 90}));

  const auto f110 = figure(110)["axes"][0];
  EXPECT_EQ(f110["lines"][0]["points"], 3891);
  EXPECT_NEAR(f110["lines"][0]["xFirst"].get<double>(), 1.0 / 4096, 1e-15);
  EXPECT_NEAR(f110["xLim"][1].get<double>(), 0.0949951171875, 1e-15);

  // Figure 129: the padded source over timp2, the outputs over timp3.
  const auto f129 = figure(129)["axes"];
  ASSERT_EQ(f129.size(), 3u);
  // The first axes holds source plus padding; the second holds one point fewer, matching the saved
  // input.
  EXPECT_EQ(f129[0]["lines"][0]["points"], 13652 + 3891);
  EXPECT_EQ(f129[1]["lines"][0]["points"], 13652 + 3891 - 1);
  EXPECT_NEAR(f129[0]["xLim"][1].get<double>(), (13652 + 3891) / 4096.0, 1e-12);
  EXPECT_EQ(f129[2]["xLabel"], "Time");

  // h is echoed five times per run, NC and N once.
  const std::string& text = console.text();
  size_t h = 0;
  // Searching again from at + 1 counts every echo; an echo at the very start of the text has no
  // newline before it and is not counted.
  for (size_t at = text.find("\nh = "); at != std::string::npos; at = text.find("\nh = ", at + 1)) {
    ++h;
  }
  // Two runs of five echoes each.
  EXPECT_EQ(h, 10u);
  // The capture starts before the first run, so its output begins with NC and N.
  EXPECT_EQ(text.rfind("NC = 2\nN = 2\n", 0), 0u) << text.substr(0, 40);
}

TEST_F(RunTest, UserFileAtTheRunsRateGivesFilesMatchingAnIndependentComputation) {
  ScratchFolder folder;
  const std::vector<double> stereo = writeStereo(folder / "take.wav", 1024, 1500);
  std::vector<double> source(1500);
  // The engine's mono source is taken as the mean of the two channels, built from the read-back
  // samples.
  for (size_t i = 0; i < source.size(); ++i) source[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;

  RunSettings run;
  run.Fs = 1024;
  run.fo = {150, 300};
  run.Q = {4, 6};
  run.peak_dip = {8, -6};
  run.thresh = {-10, -3};
  run.f1 = 400;
  run.source1 = "User wave file";
  run.user_input = folder / "take";  // the reader adds ".wav"
  run.savfiles = 1;
  run.path = folder.path().string();
  run.run();

  const auto first = engine_test::referencePass(150, 4, 8, 1024, -10, source, 51);
  const auto second = engine_test::referencePass(300, 6, -6, 1024, -3, source, 51);
  // One 16-bit step, since every compared file is read back from 16-bit PCM.
  const double step = 1.0 / 32768;
  auto expectFile = [&](const std::string& name, const std::vector<double>& want) {
    const std::vector<double> got = test_support::readWaveSamples(folder / name);
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], step) << name << " " << i;
  };
  expectFile("res1out.wav", first.outtotal);
  expectFile("res2out.wav", second.outtotal);
  expectFile("input.wav", first.sigExtended);
  std::vector<double> mean(first.outtotal.size());
  // The combined file is expected as the sample-by-sample mean of the two resonance outputs.
  for (size_t i = 0; i < mean.size(); ++i) mean[i] = (first.outtotal[i] + second.outtotal[i]) / 2;
  expectFile("res1_and_2_out.wav", mean);
  // A user file gives the plain title, without the pink-noise suffix.
  EXPECT_EQ(figure(100)["axes"][0]["title"], "Input Signal");
}

TEST_F(RunTest, AnnouncementsStandWhileEachResonancePlays) {
  std::vector<std::string> events;
  // Logs only dialog creations, by their Name, and deletions; unsubscribing right after the run
  // keeps later changes out of the log.
  const int id = gfx::subscribe([&](const gfx::Change& change) {
    if (change.objectKind != gfx::ObjectKind::Dialog) return;
    if (change.kind == gfx::ChangeKind::Created) {
      events.push_back("open " + gfx::getProperty(change.handle, "Name").toUtf8());
    } else if (change.kind == gfx::ChangeKind::Deleted) {
      events.push_back("close");
    }
  });
  audio::SoundCapture sound;
  RunSettings run;
  run.play = 1;
  run.run();
  gfx::unsubscribe(id);
  // Each announcement is closed before the next opens, so they never stand together.
  EXPECT_EQ(events, (std::vector<std::string>{"open AURALIZING RESONANCE 1", "close",
                                              "open AURALIZING RESONANCE 2", "close"}));
  // One captured sound per resonance.
  EXPECT_EQ(sound.sounds().size(), 2u);
}

TEST_F(RunTest, UnknownSourceLabelFailsNamingSigBeforeAnyFigure) {
  RunSettings run;
  // The label is matched letter case and all, so the lowercase text picks no source and sig is
  // left undefined.
  run.source1 = "pink noise bursts";  // letter case counts
  try {
    run.run();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
    EXPECT_NE(e.message().find("\"sig\""), std::string::npos);
    ASSERT_FALSE(e.frames().empty());
    EXPECT_EQ(e.frames().front().function, "mivast1_pink2002f");
    EXPECT_EQ(e.frames().front().line, 172);
  }
  // The error comes before figure 100, so nothing is drawn.
  EXPECT_TRUE(figure(100).is_null());
}

TEST_F(RunTest, BurstNoLongerThanItsTaperFailsWithTheIndexError) {
  RunSettings run;
  // 27 samples equal the taper length at 4096 Hz and raise an index error; 28 samples are enough
  // for the run to complete.
  run.lenburst = 27.0 / 4096;  // 27 samples: step1 is 27 at 4096
  try {
    run.run();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
    EXPECT_EQ(e.frames().front().line, 91);
  }
  run.lenburst = 28.0 / 4096;
  EXPECT_NO_THROW(run.run());
}

}  // namespace
