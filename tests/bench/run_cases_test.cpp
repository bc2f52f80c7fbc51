/*
 * Tests the bench helpers. inChildProcess runs a function in a child process and gives back its
 * return value, or an empty optional when the child ends without one. musicFile writes a mono
 * 48000 Hz excerpt under the temporary folder once and then reuses it. runSettings gives the
 * settings from which engine::plannedRunShape derives a run. LoopGaps is checked for the longest
 * stall of the Qt event loop and for the place the run stood at it.
 */
#include "run_cases.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/run_source.h"
#include "platform/graphics/graphics.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

namespace fs = std::filesystem;
using bench_runs::inChildProcess;

struct Answer {
  pid_t pid = 0;
  int value = 0;
};

TEST(InChildProcess, GivesBackWhatTheChildReturned) {
  const std::optional<Answer> answer = inChildProcess<Answer>([] { return Answer{getpid(), 7}; });
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->pid, getpid());
  EXPECT_EQ(answer->value, 7);

  // More than a pipe holds at once: it crosses in pieces.
  struct Large {
    // Each element holds its own index, so a piece that is lost, repeated or out of order shows in
    // the count below.
    std::array<int, 100000> values;
  };
  const auto large = inChildProcess<Large>([] {
    Large made{};
    for (size_t i = 0; i < made.values.size(); ++i) made.values[i] = static_cast<int>(i);
    return made;
  });
  ASSERT_TRUE(large);
  size_t wrong = 0;
  for (size_t i = 0; i < large->values.size(); ++i) {
    wrong += large->values[i] != static_cast<int>(i);
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(InChildProcess, AnExceptionGivesADefaultAnswerAndAChildWithoutAnswerNone) {
  const auto failed =
      inChildProcess<Answer>([]() -> Answer { throw std::runtime_error("the run failed"); });
  ASSERT_TRUE(failed);
  // A pid of 0 shows the answer is the default one, not anything the child built.
  EXPECT_EQ(failed->pid, 0);
  // _exit ends the child at once without returning, so nothing comes back and the optional is
  // empty.
  EXPECT_FALSE(inChildProcess<Answer>([]() -> Answer { _exit(3); }));
}

// The root mean square of `samples` over [first, first + count).
double rms(const std::vector<double>& samples, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count; ++i) sum += samples[i] * samples[i];
  // An empty range (count 0) divides 0 by 0 and gives NaN.
  return std::sqrt(sum / static_cast<double>(count));
}

class MusicFileTest : public ::testing::Test {
 protected:
  // The files are made in the temporary folder: this test's own.
  void SetUp() override { setenv("TMPDIR", scratch_.path().c_str(), 1); }
  void TearDown() override { unsetenv("TMPDIR"); }

  test_support::ScratchFolder scratch_;
};

TEST_F(MusicFileTest, IsTheExcerptMixedToOneChannelAt48000HzAndMadeOnce) {
  const fs::path file = bench_runs::musicFile(2);
  EXPECT_EQ(file.parent_path().parent_path(), scratch_.path());
  const audio::WaveData wave = audio::readWave(file.string());
  EXPECT_EQ(wave.rate, 48000);
  EXPECT_EQ(wave.bits, 16);
  // Two seconds at 48000 Hz make 96000 frames in one channel.
  EXPECT_EQ(wave.samples.rows(), 96000);
  EXPECT_EQ(wave.samples.cols(), 1);

  // The level of the two channels' mean over the same stretch of time, at the excerpt's own rate.
  const std::vector<double> excerpt = test_support::readWaveSamples(
      bench_runs::shareFolder() / "Haldor - One.wav");  // interleaved, two channels
  std::vector<double> mixed(88200);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = (excerpt[2 * i] + excerpt[2 * i + 1]) / 2;
  // From 4410 for 79380 frames is 0.1 s to 1.9 s at 44100 Hz; the same span at 48000 Hz is 4800
  // and 86400, as measured below.
  const double expected = rms(mixed, 4410, 79380);
  ASSERT_GT(expected, 0.01);
  EXPECT_NEAR(rms(wave.samples.realData(), 4800, 86400), expected, 0.02 * expected);

  // A second call returns the same path without rewriting the file, as the unchanged write time
  // shows.
  const auto written = fs::last_write_time(file);
  EXPECT_EQ(bench_runs::musicFile(2), file);
  EXPECT_EQ(fs::last_write_time(file), written);
}

TEST_F(MusicFileTest, RunSettingsMakeTheRunOfTheCase) {
  const fs::path file = bench_runs::musicFile(2);
  struct Expected {
    bench_runs::Case run;
    int64_t lensig;
  };
  // The expected lensig is 2 s at the case's rate, 96000 at 48000 Hz and 88200 at 44100 Hz, while
  // the file keeps its own 96000 frames.
  const Expected cases[] = {
      {{"File2s/High", "User wave file", 2, 48000, "High", 20000, 1}, 96000},
      {{"File2s/Low/44100", "User wave file", 2, 44100, "Low", 2000, 0}, 88200},
  };
  for (const Expected& c : cases) {
    const std::optional<engine::RunShape> shape =
        engine::plannedRunShape(bench_runs::runSettings(c.run, file.string()));
    ASSERT_TRUE(shape) << c.run.name;
    EXPECT_EQ(shape->Fs, c.run.rate) << c.run.name;
    EXPECT_EQ(shape->lensig, c.lensig) << c.run.name;
    EXPECT_EQ(shape->fileFrames, 96000) << c.run.name;
    EXPECT_EQ(shape->fileChannels, 1) << c.run.name;
    EXPECT_EQ(shape->high, std::string_view(c.run.verbosity) == "High") << c.run.name;
    EXPECT_FALSE(shape->play) << c.run.name;
    EXPECT_FALSE(shape->save) << c.run.name;
  }
}

TEST(LoopGaps, FindTheLongestGapAndWhereTheRunStoodWhenItEnded) {
  struct Found {
    double longest = 0;
    char place[200] = {};
    bool askedFromTheGapsStart = false;
  };
  // The QCoreApplication and the selected figures live only in the child process.
  const auto found = inChildProcess<Found>([] {
    int argc = 1;
    char name[] = "bench_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    gfx::selectFigure(42);
    gfx::selectFigure(41);
    rt::Frame frame("bench", "someStep");
    frame.at(12);
    Found result;
    bench_runs::Clock::time_point stood;
    // stood is set just before the sleep, so since <= stood shows the place is asked from the
    // gap's start.
    bench_runs::LoopGaps gaps([&](bench_runs::Clock::time_point since) {
      result.askedFromTheGapsStart = since <= stood;
      return std::string("what ran");
    });
    // processEvents keeps the event loop turning; the 60 ms sleep between two such turns is the
    // gap to be found.
    const auto turnFor = [](double seconds) {
      const auto start = bench_runs::Clock::now();
      while (bench_runs::seconds(start) < seconds) QCoreApplication::processEvents();
    };
    turnFor(0.01);
    stood = bench_runs::Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    turnFor(0.01);
    result.longest = gaps.longest();
    std::snprintf(result.place, sizeof result.place, "%s", gaps.longestPlace().c_str());
    return result;
  });
  ASSERT_TRUE(found);
  EXPECT_GE(found->longest, 0.06);
  EXPECT_LT(found->longest, 5.0);
  // The place names the frame's step and line, the figure selected last (41, not 42), then the
  // callback's text.
  EXPECT_STREQ(found->place, "before someStep line 12, after figure 41; what ran");
  EXPECT_TRUE(found->askedFromTheGapsStart);
}

}  // namespace
