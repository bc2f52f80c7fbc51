// A source whose "High" spectrograms do not fit into memory: the run ends with a clear
// out-of-memory error before their display grids are allocated, with its files complete, and the
// next run works. A memory ceiling stands in for a small machine, so the test needs no large
// memory.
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
  // 40 s at 4096 Hz, images of 2048 rows. Of the passes with 2553, 53, 2553, 5113 and 1273
  // columns (segments of 512, 512 for the impulse responses, 512, 256 and 1024 samples), the
  // figures keep display grids in double precision: for the three wider than 2048 columns, the
  // band 20..2000 and the row either side (1983 rows) by 1277, 1277 and 1705 cells; the others
  // whole (53 and 1273 columns). Beside them the pass of 5113 columns makes the grid of its whole
  // image (2048 by 1705 cells) from a copy of the signal: 118535400 bytes in all, 113.0 MiB.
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
              "Out of memory: the spectrogram display needs about 113.0 MiB, more than this "
              "machine has available.");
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
