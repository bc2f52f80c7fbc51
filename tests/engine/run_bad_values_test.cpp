// Bad values in each of the twelve numbers a user types (the panel hands a non-number on as NaN and
// "1e400" as Inf): the engine's own outcome is a completed run or a clean rt::Error through the
// error path, never a crash, a hang or a half-written file. Every run saves, plays into a capture
// and draws everything (verbosity "High", mesh figures on).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/number_text.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using engine_test::RunSettings;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Position {
  const char* name;
  std::function<void(RunSettings&, double)> set;
};

const Position kPositions[] = {
    {"f0", [](RunSettings& r, double v) { r.f0 = v; }},
    {"f1", [](RunSettings& r, double v) { r.f1 = v; }},
    {"fo(1)", [](RunSettings& r, double v) { r.fo[0] = v; }},
    {"fo(2)", [](RunSettings& r, double v) { r.fo[1] = v; }},
    {"Q(1)", [](RunSettings& r, double v) { r.Q[0] = v; }},
    {"Q(2)", [](RunSettings& r, double v) { r.Q[1] = v; }},
    {"peak_dip(1)", [](RunSettings& r, double v) { r.peak_dip[0] = v; }},
    {"peak_dip(2)", [](RunSettings& r, double v) { r.peak_dip[1] = v; }},
    {"thresh(1)", [](RunSettings& r, double v) { r.thresh[0] = v; }},
    {"thresh(2)", [](RunSettings& r, double v) { r.thresh[1] = v; }},
    {"lenburst", [](RunSettings& r, double v) { r.lenburst = v; }},
    {"gain1", [](RunSettings& r, double v) { r.gain1 = v; }},
};

class RunBadValuesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { gfx::resetModel(); }

  // Runs with one value changed; checks what every run must leave behind and gives its error.
  std::optional<rt::Error> runWith(const std::function<void(RunSettings&)>& change,
                                   const std::string& what) {
    SCOPED_TRACE(what);
    gfx::resetModel();
    const fs::path out = scratch.path() / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    RunSettings run;
    run.Fs = 4096;
    run.lenburst = 0.1;
    run.verbosity = "High";
    run.plotspect = 1;
    run.play = 1;
    run.savfiles = 1;
    run.path = out.string();
    change(run);

    audio::SoundCapture sound;
    const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
    std::cout << "[bad value] " << what << ": "
              << (error ? "clean error: " + error->message() + " (" + error->trace() + ")"
                        : std::string("completed"))
              << "\n";
    if (error) {
      EXPECT_FALSE(error->message().empty());
      EXPECT_FALSE(error->frames().empty()) << "through the error path";
      if (!error->frames().empty()) {
        EXPECT_EQ(error->frames().back().function, "mivast1_pink2002f");
      }
    } else {
      EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("High", 1));
      EXPECT_EQ(scratch.files("out"), engine_test::kRunFiles);
      EXPECT_EQ(sound.sounds().size(), 2u);
    }
    // Whatever was written is complete, all of one length; nothing else is left in the folder.
    int64_t frames = -1;
    for (const std::string& file : scratch.files("out")) {
      EXPECT_NE(std::find(engine_test::kRunFiles.begin(), engine_test::kRunFiles.end(), file),
                engine_test::kRunFiles.end())
          << file;
      const auto size = static_cast<int64_t>(fs::file_size(out / file));
      if (frames < 0) frames = (size - 44) / 2;
      engine_test::expectCompleteWave(out / file, 4096, frames);
    }
    return error;
  }

  rt::ConsoleCapture console;
  test_support::ScratchFolder scratch;
};

TEST_P(RunBadValuesTest, EachValueCompletesTheRunOrEndsItCleanly) {
  const Position& position = kPositions[GetParam()];
  for (const double value : {kNaN, kInf, -kInf, -5.0, 0.0, 1e300}) {
    runWith([&](RunSettings& run) { position.set(run, value); },
            std::string(position.name) + " = " + rt::numberToText(value));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, RunBadValuesTest, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kPositions[info.param].name;
                           std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
                           return name;
                         });

class RunLimitsTest : public RunBadValuesTest {};

// Values at the edges the engine knows of, with the outcome each must have.
TEST_F(RunLimitsTest, ValuesAtTheEdgesOfTheModelAndTheSource) {
  struct Case {
    std::string what;
    std::function<void(RunSettings&)> change;
    std::string function;  // where the run must end ("" for a completed run)
    int line;
  } cases[] = {
      // A Q at or below 0.5 leaves no real resonance frequency to read the spectra at.
      {"Q(1) = 0.5", [](RunSettings& r) { r.Q[0] = 0.5; }, "biquad_res2f", 95},
      {"Q(2) = 0.3", [](RunSettings& r) { r.Q[1] = 0.3; }, "biquad_res2f", 95},
      {"Q(1) = 0.51", [](RunSettings& r) { r.Q[0] = 0.51; }, "", 0},
      // Above Fs/2 the model still has a bin to read; above Fs it has none.
      {"fo(2) = 3000", [](RunSettings& r) { r.fo[1] = 3000; }, "", 0},
      {"fo(2) = 5000", [](RunSettings& r) { r.fo[1] = 5000; }, "biquad_res2f", 95},
      // 10 Fs - 1 samples is the longest burst pink makes.
      {"lenburst = 40959 / 4096", [](RunSettings& r) { r.lenburst = 40959.0 / 4096; }, "", 0},
      {"lenburst = 40960 / 4096", [](RunSettings& r) { r.lenburst = 40960.0 / 4096; }, "pink", 32},
      // A burst no longer than the taper's ramp.
      {"lenburst = 20 / 4096", [](RunSettings& r) { r.lenburst = 20.0 / 4096; },
       "mivast1_pink2002f", 91},
  };
  for (const Case& c : cases) {
    const std::optional<rt::Error> error = runWith(c.change, c.what);
    SCOPED_TRACE(c.what);
    if (c.function.empty()) {
      EXPECT_FALSE(error) << error->message();
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), rt::ErrorKind::Index) << error->message();
    ASSERT_FALSE(error->frames().empty());
    EXPECT_EQ(error->frames().front().function, c.function);
    EXPECT_EQ(error->frames().front().line, c.line);
  }
}

}  // namespace
