// Every source at every rate of the panel, with verbosity "Low" and "High" and the mesh figures
// off and on, saving into a scratch folder and playing into a capture: each run either completes
// with its four complete files, its sounds and its figures, or ends with the clean error it must
// end with. The pink bursts are short and the user file lasts 0.6 s; the stored excerpts keep the
// frame counts the engine reads. Runs that take gigabytes and most of a minute each (an excerpt at
// 32768 Hz or more with verbosity "High": its images hold Fs/2 rows per 32 samples) are left to
// bench/sweep_bench.cpp.
//
// The excerpts are read by relative name from the build's share folder (TAVRIN_SHARE_DIR).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "support/scratch_folder.h"

namespace {

using engine_test::RunSettings;

constexpr double kRates[] = {1024, 2048, 4096, 16384, 32768, 44100, 48000};
constexpr double kUserRate = 22050;
constexpr int64_t kUserFrames = 13230;  // 0.6 s
constexpr double kLenburst = 0.05;      // shorter than 0.3 s: each burst is extended to 0.3 s

struct Source {
  const char* label;
  int64_t rows;  // rows the engine keeps from the stored excerpt at 44100 Hz (0: not an excerpt)
};
constexpr Source kSources[] = {{"Pink noise bursts", 0}, {"User wave file", 0},
                               {"Drum solo", 322001},    {"Bass solo", 416001},
                               {"Haldor - One", 825000}, {"Oskar Vennel", 737580}};

// Samples of a signal of n samples at rate q resampled to p: ceil(n p / q).
int64_t resampledLength(int64_t n, double p, double q) {
  const auto pp = static_cast<int64_t>(p), qq = static_cast<int64_t>(q);
  return (n * pp + qq - 1) / qq;
}

int64_t sourceLength(const Source& source, double Fs) {
  if (source.rows > 0) return resampledLength(source.rows, Fs, 44100);
  if (std::string(source.label) == "User wave file") {
    return resampledLength(kUserFrames, Fs, kUserRate);
  }
  const double L = std::round(Fs * kLenburst);
  return 4 * static_cast<int64_t>(std::max(L, std::round(0.3 * Fs)) + std::round(Fs / 3));
}

void writeUserFile(const std::string& file) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(kUserRate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  std::vector<double> frames(2 * kUserFrames);
  for (int64_t i = 0; i < kUserFrames; ++i) {
    frames[2 * i] = 0.4 * std::sin(0.031 * i) + 0.1 * std::sin(1.7 * i);
    frames[2 * i + 1] = 0.3 * std::sin(0.23 * i + 0.5) * std::exp(-i / 9000.0);
  }
  sf_writef_double(sound, frames.data(), kUserFrames);
  sf_close(sound);
}

std::string testName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  std::string name = kSources[std::get<0>(info.param)].label;
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name + "_" + std::to_string(static_cast<int>(kRates[std::get<1>(info.param)]));
}

class RunSweepTest : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  static void SetUpTestSuite() {
    const char* share = std::getenv("TAVRIN_SHARE_DIR");
    ASSERT_NE(share, nullptr) << "TAVRIN_SHARE_DIR names the folder of the stored excerpts";
    ASSERT_EQ(chdir(share), 0) << share;
  }
};

TEST_P(RunSweepTest, EveryRunCompletesOrEndsWithItsError) {
  const Source& source = kSources[std::get<0>(GetParam())];
  const double Fs = kRates[std::get<1>(GetParam())];
  test_support::ScratchFolder folder;
  writeUserFile(folder / "take.wav");
  const int64_t lensig = sourceLength(source, Fs);
  const int64_t frames = engine_test::runFileFrames(lensig, Fs);

  for (const char* verbosity : {"Low", "High"}) {
    for (const double plotspect : {0.0, 1.0}) {
      const std::string run_name = std::string(source.label) + " at " +
                                   std::to_string(static_cast<int>(Fs)) + " Hz, " + verbosity +
                                   ", plotspect " + std::to_string(static_cast<int>(plotspect));
      SCOPED_TRACE(run_name);
      const bool high = std::string(verbosity) == "High";
      if (high && source.rows > 0 && Fs >= 32768) {
        std::cout << "[sweep] " << run_name << ": left to bench/sweep_bench.cpp\n";
        continue;
      }
      gfx::resetModel();
      rt::ConsoleCapture console;
      audio::SoundCapture sound;
      const std::filesystem::path out = folder.path() / "out";
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);

      RunSettings run;
      run.Fs = Fs;
      run.fo = {std::min(500.0, Fs / 8), std::min(1500.0, Fs / 4)};
      run.Q = {5, 10};
      run.peak_dip = {10, -6};
      run.thresh = {-20, -10};
      // At 1024 Hz the images have 512 rows: a band up to 600 Hz lies outside them.
      run.f0 = 20;
      run.f1 = Fs == 1024 ? 600 : std::min(2000.0, Fs / 2 - 24);
      run.source1 = source.label;
      run.user_input = folder / "take";
      run.lenburst = kLenburst;
      run.verbosity = verbosity;
      run.plotspect = plotspect;
      run.play = 1;
      run.savfiles = 1;
      run.path = out.string();

      const auto start = std::chrono::steady_clock::now();
      const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cout << "[sweep] " << run_name << ": "
                << (error ? "clean error (" + error->message() + ")" : std::string("completed"))
                << " in " << seconds << " s\n";

      const bool mustFail = high && Fs == 1024;
      std::vector<double> figures = engine_test::runFigures(verbosity, plotspect);
      if (mustFail) {
        ASSERT_TRUE(error.has_value()) << "a band beyond the image's rows must end the run";
        EXPECT_EQ(error->kind(), rt::ErrorKind::Index) << error->message();
        const rt::ErrorFrame* at = engine_test::frameOf(*error, "spectroplot");
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->line, 21) << "the normalisation of pass 1";
        figures.resize(12);  // up to figure 130, before any spectrogram
      } else {
        ASSERT_FALSE(error.has_value()) << error->message() << " " << error->trace();
      }
      EXPECT_EQ(engine_test::drawingOrder(), figures);
      EXPECT_TRUE(engine_test::model()["dialogs"].empty()) << engine_test::model()["dialogs"];

      // The sounds and files are complete before the spectrograms: also in a run that fails there.
      ASSERT_EQ(sound.sounds().size(), 2u);
      for (const audio::CapturedSound& played : sound.sounds()) {
        EXPECT_EQ(played.rate, Fs);
        EXPECT_EQ(static_cast<int64_t>(played.samples.size()),
                  4 * frames + 4 * static_cast<int64_t>(Fs / 2));
      }
      std::vector<std::string> written;
      for (const auto& entry : std::filesystem::directory_iterator(out)) {
        written.push_back(entry.path().filename().string());
      }
      std::sort(written.begin(), written.end());
      EXPECT_EQ(written, engine_test::kRunFiles);
      for (const std::string& file : engine_test::kRunFiles) {
        engine_test::expectCompleteWave(out / file, Fs, frames);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSourcesAndRates, RunSweepTest,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Range(0, 7)),
                         testName);

}  // namespace
