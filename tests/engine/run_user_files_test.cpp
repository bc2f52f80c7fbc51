// Runs on user files of every kind a user may pick: each is read and the run completes, or it is
// refused with a message that names the file before anything is drawn or written.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using engine_test::RunSettings;
using test_support::bytesOf;
using test_support::ScratchFolder;

// A file of `frames` frames of a slow sine in every channel, written by the library.
void writeSound(const std::string& file, int format, int channels, int rate, int frames) {
  std::vector<double> samples(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5 * std::sin(0.01 * (i / channels));
  test_support::writeWaveSamples(file, format, channels, rate, samples);
}

class RunUserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }
  rt::ConsoleCapture console;
  ScratchFolder folder;

  // A run on the user file `name` (in the scratch folder) at 4096 Hz, saving into "out".
  RunSettings run(const std::string& name, const std::string& verbosity = "Low") {
    std::filesystem::remove_all(folder.path() / "out");
    std::filesystem::create_directory(folder.path() / "out");
    RunSettings settings;
    settings.source1 = "User wave file";
    settings.user_input = folder / name;
    settings.savfiles = 1;
    settings.path = folder / "out";
    settings.verbosity = verbosity;
    return settings;
  }
  std::vector<std::string> dialogs() {
    std::vector<std::string> messages;
    // Kept in a variable: a range over a part of a temporary would outlive the temporary.
    const nlohmann::json described = engine_test::model();
    for (const auto& dialog : described["dialogs"]) messages.push_back(dialog["message"]);
    return messages;
  }
};

TEST_F(RunUserFilesTest, ReadableFilesOfEveryLayoutGiveACompleteRun) {
  const int pcm = SF_FORMAT_WAV;
  struct Case {
    std::string name;
    int format, channels, frames;
  } cases[] = {
      {"mono16.wav", pcm | SF_FORMAT_PCM_16, 1, 5000},
      {"stereo8.wav", pcm | SF_FORMAT_PCM_U8, 2, 5000},
      {"three24.wav", pcm | SF_FORMAT_PCM_24, 3, 5000},
      {"mono32.wav", pcm | SF_FORMAT_PCM_32, 1, 5000},
      {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 5000},
      // Shorter than one spectrogram segment of 512 samples.
      {"short.wav", pcm | SF_FORMAT_PCM_16, 1, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSound(folder / c.name, c.format, c.channels, 4096, c.frames);
    const RunSettings settings = run(c.name);
    const std::optional<rt::Error> error = engine_test::errorOf([&] { settings.run(); });
    ASSERT_FALSE(error) << error->message();
    EXPECT_TRUE(dialogs().empty());
    for (const std::string& file : engine_test::kRunFiles) {
      engine_test::expectCompleteWave(folder.path() / "out" / file, 4096,
                                      engine_test::runFileFrames(c.frames, 4096));
    }
  }
}

TEST_F(RunUserFilesTest, AFileCutInItsDataGivesTheFramesItHoldsAndSaysWhatIsMissing) {
  writeSound(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 5000);
  const std::string bytes = bytesOf(folder / "whole.wav");
  std::ofstream(folder / "cut.wav", std::ios::binary) << bytes.substr(0, 44 + 2 * 3000 + 1);
  const RunSettings settings = run("cut.wav");
  settings.run();
  engine_test::expectCompleteWave(folder.path() / "out" / "input.wav", 4096,
                                  engine_test::runFileFrames(3000, 4096));
  EXPECT_NE(console.text().find("Warning: the WAV file \"" + (folder / "cut.wav") +
                                "\" is cut short: 2000 of the 5000 sample frames its header "
                                "promises are missing; the 3000 it holds are read.\n"),
            std::string::npos)
      << console.text();

  // Cut inside its first frame: nothing to run on.
  std::ofstream(folder / "cut.wav", std::ios::binary | std::ios::trunc) << bytes.substr(0, 45);
  gfx::resetModel();
  const std::optional<rt::Error> error = engine_test::errorOf([&] { run("cut.wav").run(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "The WAV file \"" + (folder / "cut.wav") +
                                  "\" is cut short: its header promises 5000 sample frames, but "
                                  "it holds not one whole frame.");
  EXPECT_TRUE(engine_test::figure(100).is_null()) << "nothing drawn";
}

TEST_F(RunUserFilesTest, ASilentFileWithPlayTickedPlaysSilenceAndCompletesTheRun) {
  // The level match divides by the silent source's -Inf peak: every output sample is NaN.
  test_support::writeWaveSamples(folder / "silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096,
                                 std::vector<double>(2000, 0.0));
  RunSettings settings = run("silent.wav");
  settings.play = 1;
  audio::SoundCapture sound;
  gfx::clearSelectionLog();
  const std::optional<rt::Error> error = engine_test::errorOf([&] { settings.run(); });
  ASSERT_FALSE(error) << error->message();

  const int64_t N = engine_test::runFileFrames(2000, 4096);
  EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("Low", 0));
  for (const std::string& file : engine_test::kRunFiles) {
    engine_test::expectCompleteWave(folder.path() / "out" / file, 4096, N);
  }
  // Each resonance plays its result twice, all of it NaN, as silence.
  ASSERT_EQ(sound.sounds().size(), 2u);
  for (const audio::CapturedSound& played : sound.sounds()) {
    EXPECT_EQ(played.samples, std::vector<double>(static_cast<size_t>(4 * N + 2 * 4096), 0.0));
  }
  const std::string warning = "Warning: the sound holds " + std::to_string(2 * N) +
                              " samples that are not a finite number (NaN or Inf); they are "
                              "played as silence.\n";
  size_t warnings = 0;
  for (size_t at = console.text().find(warning); at != std::string::npos;
       at = console.text().find(warning, at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u) << console.text();
  // The announcements were closed; the warnings are listed in their own dialog.
  const nlohmann::json described = engine_test::model();
  ASSERT_EQ(described["dialogs"].size(), 1u);
  EXPECT_EQ(described["dialogs"][0]["title"], "Data Warning");
}

// The console lines of `text` that begin with "Warning: ", in order.
std::vector<std::string> warningLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Warning: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST_F(RunUserFilesTest, WarningsAboutTheUsersDataAreListedInOneDialogWhenTheRunEnds) {
  // A silent file cut in its data: the reader says what is missing, and the player, twice, that
  // the results (NaN, from the level match against the silent peak) are played as silence.
  test_support::writeWaveSamples(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096,
                                 std::vector<double>(5000, 0.0));
  std::ofstream(folder / "cut.wav", std::ios::binary)
      << bytesOf(folder / "whole.wav").substr(0, 44 + 2 * 3000);
  RunSettings settings = run("cut.wav");
  settings.play = 1;
  settings.savfiles = 0;  // the writer's own warnings about what it writes are not about the data
  audio::SoundCapture sound;
  ASSERT_FALSE(engine_test::errorOf([&] { settings.run(); }));

  const std::vector<std::string> lines = warningLines(console.text());
  ASSERT_EQ(lines.size(), 3u) << console.text();
  EXPECT_NE(lines[0].find("\" is cut short: 2000 of the 5000"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("played as silence."), std::string::npos) << lines[1];
  const nlohmann::json dialogs = engine_test::model()["dialogs"];
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["kind"], "warning");
  EXPECT_EQ(dialogs[0]["title"], "Data Warning");
  EXPECT_EQ(dialogs[0]["mode"], "non-modal");
  EXPECT_EQ(dialogs[0]["message"], lines[0] + "\n" + lines[1] + "\n" + lines[2]);

  // A run that ends in an error shows what it found before the error; the next run's dialog
  // replaces the one still open.
  writeSound(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 5000);
  std::ofstream(folder / "cut.wav", std::ios::binary | std::ios::trunc)
      << bytesOf(folder / "whole.wav").substr(0, 44 + 2 * 300);
  console.clear();
  ASSERT_TRUE(engine_test::errorOf([&] { run("cut.wav", "High").run(); }));
  const std::vector<std::string> cut = warningLines(console.text());
  ASSERT_EQ(cut.size(), 1u) << console.text();
  const nlohmann::json after = engine_test::model()["dialogs"];
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["message"], cut[0]);
}

TEST_F(RunUserFilesTest, FilesThatCannotBeReadEndTheRunNamingTheFile) {
  writeSound(folder / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 200);
  const std::string good = bytesOf(folder / "good.wav");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("empty.wav", "");
  write("words.wav", "Not a sound at all.\n");
  write("header.wav", good.substr(0, 30));
  writeSound(folder / "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 4096, 200);
  writeSound(folder / "alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 4096, 200);
  writeSound(folder / "no frames.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 0);
  writeSound(folder / "aiff.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 4096, 200);

  struct Case {
    std::string name;    // as typed (the reader adds ".wav" to a name without extension)
    std::string file;    // the file the message names
    std::string reason;  // a part of the message
  } cases[] = {
      {"missing", "missing.wav", "cannot be opened: there is no such file"},
      {"empty.wav", "empty.wav", "is not a WAV file"},
      {"words", "words.wav", "is not a WAV file"},
      {"header.wav", "header.wav", "header is damaged or incomplete"},
      {"float.wav", "float.wav", "only integer PCM"},
      {"alaw.wav", "alaw.wav", "only integer PCM"},
      {"no frames", "no frames.wav", "holds no sample frames"},
      {"aiff.aif", "aiff.aif", "is not a WAV file: it holds AIFF data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::resetModel();
    const RunSettings settings = run(c.name);
    const std::optional<rt::Error> error = engine_test::errorOf([&] { settings.run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), rt::ErrorKind::File) << error->message();
    EXPECT_NE(error->message().find("\"" + (folder / c.file) + "\""), std::string::npos)
        << error->message();
    EXPECT_NE(error->message().find(c.reason), std::string::npos) << error->message();
    ASSERT_FALSE(error->frames().empty());
    EXPECT_EQ(error->frames().back().function, "mivast1_pink2002f");
    EXPECT_TRUE(engine_test::figure(100).is_null()) << "nothing drawn";
    EXPECT_TRUE(folder.files("out").empty()) << "nothing written";
  }
}

TEST_F(RunUserFilesTest, ARateBelowTwiceACentreFrequencyWarnsAndTheRunGoesOn) {
  writeSound(folder / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2000, 1000);
  RunSettings settings = run("slow.wav");
  settings.fo = {500, 1500};  // 2000 < 2 x 1500
  settings.run();
  EXPECT_EQ(dialogs(),
            std::vector<std::string>{"One or both resonances is above Fs/2 of user wave file!"});
  const nlohmann::json dialog = engine_test::model()["dialogs"][0];
  EXPECT_EQ(dialog["title"], "Bad Input");
  EXPECT_EQ(dialog["mode"], "modal");
  // 1000 frames at 2000 Hz become ceil(1000 x 4096 / 2000) = 2048 samples.
  engine_test::expectCompleteWave(folder.path() / "out" / "res1_and_2_out.wav", 4096,
                                  engine_test::runFileFrames(2048, 4096));
}

TEST_F(RunUserFilesTest, FilesAtExtremeRatesCompleteOrEndWithoutTakingTheMachine) {
  // 1 Hz: the dialog, then 10 frames become 40960 samples.
  writeSound(folder / "one hertz.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, 10);
  run("one hertz.wav").run();
  EXPECT_EQ(dialogs(),
            std::vector<std::string>{"One or both resonances is above Fs/2 of user wave file!"});
  engine_test::expectCompleteWave(folder.path() / "out" / "input.wav", 4096,
                                  engine_test::runFileFrames(40960, 4096));

  // The largest rate a WAV file can state, whose resampling filter would need hundreds of GiB,
  // is refused for its rate before the file is read.
  writeSound(folder / "fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2147483647, 10);
  gfx::resetModel();
  const RunSettings fast = run("fast.wav");
  const std::optional<rt::Error> error = engine_test::errorOf([&] { fast.run(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), rt::ErrorKind::File) << error->message();
  EXPECT_EQ(error->message(), "The WAV file \"" + (folder / "fast.wav") +
                                  "\" states a sampling rate of 2147483647 samples per second; "
                                  "rates above 768000 cannot be read.");
  EXPECT_EQ(engine_test::frameOf(*error, "mivast1_pink2002f")->line, 126) << "the source";
  EXPECT_TRUE(engine_test::figure(100).is_null()) << "nothing drawn";
  EXPECT_TRUE(folder.files("out").empty());
}

// A user may replace the stored excerpts with recordings of their own under the same names.
TEST_F(RunUserFilesTest, StoredExcerptsMissingShortOrReplaced) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directory(folder.path() / "share");
  std::filesystem::current_path(folder.path() / "share");
  RunSettings settings = run("unused");
  settings.source1 = "Drum solo";
  const std::optional<rt::Error> missing = engine_test::errorOf([&] { settings.run(); });
  writeSound("drum_solo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1000);
  const std::optional<rt::Error> shorter = engine_test::errorOf([&] { settings.run(); });
  // A mono recording at 48000 Hz in place of the two-channel one at 44100 Hz.
  writeSound("bass_solo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 710000);
  settings.source1 = "Bass solo";
  const std::optional<rt::Error> replaced = engine_test::errorOf([&] { settings.run(); });
  std::filesystem::current_path(before);

  ASSERT_TRUE(missing && shorter);
  EXPECT_EQ(missing->message(),
            "The file \"drum_solo.wav\" cannot be opened: there is no such file.");
  EXPECT_EQ(shorter->message(),
            "The WAV file \"drum_solo.wav\" has 1000 sample frames, fewer than the 900159 asked "
            "for.");
  EXPECT_EQ(engine_test::frameOf(*shorter, "mivast1_pink2002f")->line, 138);
  ASSERT_FALSE(replaced) << replaced->message();
  // Rows 294000..710000 at 48000 Hz become ceil(416001 x 4096 / 48000) samples.
  engine_test::expectCompleteWave(folder.path() / "out" / "input.wav", 4096,
                                  engine_test::runFileFrames(35499, 4096));
}

TEST_F(RunUserFilesTest, AShortFileWithHighVerbosityEndsAtTheSpectrogramsWithItsFilesComplete) {
  writeSound(folder / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 300);
  const RunSettings settings = run("short.wav", "High");
  const std::optional<rt::Error> error = engine_test::errorOf([&] { settings.run(); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->message().find("fewer than one segment"), std::string::npos) << error->message();
  const rt::ErrorFrame* at = engine_test::frameOf(*error, "spectroplot");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->line, 20);
  for (const std::string& file : engine_test::kRunFiles) {
    engine_test::expectCompleteWave(folder.path() / "out" / file, 4096,
                                    engine_test::runFileFrames(300, 4096));
  }
}

// While it lives, `folder` is the current folder.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// Every entry under `root` with its bytes (links by where they point), to show that nothing
// changed.
std::map<std::string, std::string> everything(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    found[name] = entry.is_symlink()     ? "link to " + fs::read_symlink(entry.path()).string()
                  : entry.is_directory() ? "<folder>"
                                         : bytesOf(entry.path());
  }
  return found;
}

// With saving on, a file the run writes that is the very file it reads (by another name, a hard
// link or a symbolic link) stops the run before the source is read, and no file changes. With
// saving off the same settings run.
TEST_F(RunUserFilesTest, SavingNeverReplacesTheFileTheRunReads) {
  namespace fs = std::filesystem;
  const fs::path out = folder.path() / "out";
  struct Case {
    std::string what;
    std::string user_input;
    std::string path;
    std::string source;  // the names the message quotes
    std::string written;
    std::function<void()> links;
  } cases[] = {
      {"the user's own input.wav in the output folder", folder / "out/input.wav", out.string(),
       folder / "out/input.wav", folder / "out/input.wav", [] {}},
      {"another spelling, without the extension", folder / "out/../out/./input", out.string() + "/",
       folder / "out/../out/./input.wav", folder / "out//input.wav", [] {}},
      {"a name relative to the current folder", "out\\input", out.string(), "out/input.wav",
       folder / "out/input.wav", [] {}},
      {"a hard link", folder / "take.wav", out.string(), folder / "take.wav",
       folder / "out/res2out.wav",
       [&] { fs::create_hard_link(folder.path() / "take.wav", out / "res2out.wav"); }},
      {"a symbolic link to the source", folder / "take.wav", out.string(), folder / "take.wav",
       folder / "out/res1_and_2_out.wav",
       [&] { fs::create_symlink("../take.wav", out / "res1_and_2_out.wav"); }},
      {"a symbolic link to the output folder", folder / "out/res1out.wav",
       (folder.path() / "alias").string(), folder / "out/res1out.wav", folder / "alias/res1out.wav",
       [&] { fs::create_directory_symlink("out", folder.path() / "alias"); }},
  };
  const InFolder here(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::remove(folder.path() / "alias");
    fs::create_directory(out);
    writeSound(folder / "out/input.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 2000);
    writeSound(folder / "out/res1out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4096, 2000);
    writeSound(folder / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 2000);
    c.links();
    const auto files = everything(folder.path());

    RunSettings settings;
    settings.source1 = "User wave file";
    settings.user_input = c.user_input;
    settings.path = c.path;
    settings.savfiles = 1;
    settings.fo = {500, 2000};  // 4096 < 2.5 x 2000 and 2000 < 1.2 x 2000: both checks warn
    gfx::resetModel();
    const std::optional<rt::Error> error = engine_test::errorOf([&] { settings.run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), rt::ErrorKind::File);
    EXPECT_EQ(error->message(), "Saving would replace the WAV file this run reads, \"" + c.source +
                                    "\", with the run's file \"" + c.written +
                                    "\"; choose another output folder.");
    EXPECT_EQ(engine_test::frameOf(*error, "mivast1_pink2002f")->line, 126);
    EXPECT_EQ(dialogs(),
              (std::vector<std::string>{
                  "Increase Fs!", "Increase Min Frequency (spectrogram) to see both resonances!"}));
    EXPECT_TRUE(engine_test::figure(100).is_null()) << "nothing drawn";
    EXPECT_EQ(everything(folder.path()), files) << "no file changed";

    settings.savfiles = 0;
    gfx::resetModel();
    const std::optional<rt::Error> unsaved = engine_test::errorOf([&] { settings.run(); });
    EXPECT_FALSE(unsaved) << unsaved->message();
    EXPECT_EQ(everything(folder.path()), files);
  }
}

// The stored excerpts are spared alike.
TEST_F(RunUserFilesTest, SavingNeverReplacesAStoredExcerpt) {
  namespace fs = std::filesystem;
  fs::create_directory(folder.path() / "here");
  writeSound(folder / "here/OV_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4096, 1000);
  fs::create_symlink("OV_stereo.wav", folder.path() / "here/input.wav");
  const auto files = everything(folder.path());
  RunSettings settings;
  settings.source1 = "Oskar Vennel";
  settings.savfiles = 1;
  settings.path = ".";
  std::optional<rt::Error> error;
  {
    const InFolder here(folder.path() / "here");
    error = engine_test::errorOf([&] { settings.run(); });
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(),
            "Saving would replace the WAV file this run reads, \"OV_stereo.wav\", with the run's "
            "file \"./input.wav\"; choose another output folder.");
  EXPECT_EQ(engine_test::frameOf(*error, "mivast1_pink2002f")->line, 162);
  EXPECT_EQ(everything(folder.path()), files);
}

}  // namespace
