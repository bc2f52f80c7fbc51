// A run that cannot fit into the memory there is ends before any work: one clear error naming
// what it needs and what there is, no figure drawn, no file written, and the next run works. A
// memory ceiling stands in for a small machine, so the test needs no large memory.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/memory_ceiling.h"
#include "support/scratch_folder.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

void writeMono(const std::filesystem::path& file, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr);
  std::vector<double> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) samples[i] = 0.3 * std::sin(0.37 * i) * std::sin(0.0011 * i);
  sf_writef_double(sound, samples.data(), frames);
  sf_close(sound);
}

TEST(RunMemoryTest, ARunThatCannotFitEndsBeforeAnyWorkAndTheNextRunWorks) {
  test_support::ScratchFolder folder;
  // 40 s at 4096 Hz as a user file, and bursts of 40550 samples (9.9 s) with their gaps,
  // 4 x (40550 + 1365) samples in all.
  writeMono(folder / "long.wav", 4096, 40 * 4096);
  const struct {
    const char* source;
    const char* seconds;  // as the message gives the source's length
    int line;             // where the run stands when it is refused
  } cases[] = {{"User wave file", "40.0", 126}, {"Pink noise bursts", "40.9", 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    gfx::resetModel();
    rt::ConsoleCapture console;
    engine_test::RunSettings run;
    run.source1 = c.source;
    run.user_input = folder / "long.wav";
    run.lenburst = 9.9;
    run.verbosity = "High";
    run.plotspect = 1;
    run.savfiles = 1;
    run.path = folder / "out";
    std::filesystem::create_directory(folder / "out");
    {
      rt::MemoryCeiling smallMachine(32 * kMiB);
      const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
      ASSERT_TRUE(error);
      EXPECT_EQ(error->kind(), rt::ErrorKind::OutOfMemory);
      const std::string& message = error->message();
      const std::string start =
          std::string("Out of memory: this run of ") + c.seconds + " s of source at 4096 Hz needs ";
      const std::string end = ", more than the 32.0 MiB the system has available.";
      EXPECT_EQ(message.rfind(start, 0), 0u) << message;
      EXPECT_EQ(message.substr(message.size() - std::min(message.size(), end.size())), end)
          << message;
      const rt::ErrorFrame* at = engine_test::frameOf(*error, "mivast1_pink2002f");
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at->line, c.line);
      // Nothing was drawn or written.
      EXPECT_TRUE(engine_test::drawingOrder().empty());
      EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
    }

    gfx::clearSelectionLog();
    run.run();  // with the machine's own memory
    EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("High", 1));
    std::filesystem::remove_all(folder / "out");
  }
}

}  // namespace
