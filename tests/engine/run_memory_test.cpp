// A source whose "High" spectrograms do not fit into memory: the run ends with a clear
// out-of-memory error before the image is allocated, with its files complete, and the next run
// works. A memory ceiling stands in for a small machine, so the test needs no large memory.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/memory_ceiling.h"
#include "support/scratch_folder.h"

namespace {

TEST(RunMemoryTest, SpectrogramsTooLargeForTheMachineEndTheRunBeforeTheyAreMade) {
  gfx::resetModel();
  rt::ConsoleCapture console;
  test_support::ScratchFolder folder;
  // 40 s at 4096 Hz: the largest spectrogram pass (segments of 256 samples) has 5113 columns, of
  // whose 2048 rows the figures keep the band 20..2000 and the row either side: 1983 rows in
  // single precision, 38.7 MiB.
  constexpr int frames = 40 * 4096;
  SF_INFO info{};
  info.samplerate = 4096;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open((folder / "long.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr);
  std::vector<double> samples(frames);
  for (int i = 0; i < frames; ++i) samples[i] = 0.3 * std::sin(0.37 * i) * std::sin(0.0011 * i);
  sf_writef_double(sound, samples.data(), frames);
  sf_close(sound);

  engine_test::RunSettings run;
  run.source1 = "User wave file";
  run.user_input = folder / "long.wav";
  run.verbosity = "High";
  run.plotspect = 1;
  run.savfiles = 1;
  run.path = folder.path().string();
  {
    rt::MemoryCeiling smallMachine(32.0 * 1024 * 1024);
    const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), rt::ErrorKind::OutOfMemory);
    EXPECT_EQ(error->message(),
              "Out of memory: the spectrogram image needs about 38.7 MiB, more than this machine "
              "has available.");
    const rt::ErrorFrame* at = engine_test::frameOf(*error, "spectroplot");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->line, 20) << "the first spectrogram";
    EXPECT_TRUE(engine_test::figure(230).is_null());
    EXPECT_FALSE(engine_test::figure(130).is_null());
    for (const std::string& file : engine_test::kRunFiles) {
      engine_test::expectCompleteWave(folder.path() / file, 4096,
                                      engine_test::runFileFrames(frames, 4096));
    }
  }

  gfx::clearSelectionLog();
  run.run();  // with the machine's own memory
  EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("High", 1));
}

}  // namespace
