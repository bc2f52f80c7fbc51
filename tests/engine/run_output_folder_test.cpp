// Output folders a user may type: missing, not writable, with dots and blanks in the name. Every
// file of a run is complete or not written at all, and an existing file is replaced only by a
// complete new one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "support/folder_entries.h"
#include "support/permissions_apply.h"
#include "support/scratch_folder.h"
#include "support/socket_file.h"
#include "support/wave_files.h"

namespace {

using test_support::bytesOf;

namespace fs = std::filesystem;
using engine_test::RunSettings;
using test_support::ScratchFolder;

// The pink source at 4096 Hz with lenburst 0.5 has 13652 samples.
const int64_t kFrames = engine_test::runFileFrames(13652, 4096);

class RunOutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }
  RunSettings saving(const fs::path& path) {
    RunSettings run;
    run.savfiles = 1;
    run.path = path.string();
    return run;
  }
  void expectCompleteRunFiles(const fs::path& folder) {
    for (const std::string& file : engine_test::kRunFiles) {
      engine_test::expectCompleteWave(folder / file, 4096, kFrames);
    }
  }
  rt::ConsoleCapture console;
  ScratchFolder scratch;
};

// A run that saves checks its four files before any work: a refusal names the file and what is
// wrong, before the source is made or read and before anything is drawn or written.
void expectRefusedBeforeAnyWork(const std::optional<rt::Error>& error, const std::string& message,
                                int line) {
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), rt::ErrorKind::File);
  EXPECT_EQ(error->message(), message);
  const rt::ErrorFrame* at = engine_test::frameOf(*error, "mivast1_pink2002f");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->line, line) << "before the source is made or read";
  EXPECT_EQ(engine_test::frameOf(*error, "biquad_res2f"), nullptr);
  EXPECT_TRUE(engine_test::figure(100).is_null()) << "nothing drawn";
}

TEST_F(RunOutputFolderTest, AFolderThatCannotTakeFilesEndsTheRunBeforeAnyWork) {
  std::ofstream(scratch / "plain") << "a file, not a folder";
  const std::string at = scratch / "";
  struct Case {
    std::string folder;  // inside the scratch folder
    std::string reason;
  } cases[] = {{"missing", "the folder \"" + at + "missing\" does not exist"},
               {"plain/out", "\"" + at + "plain\" is a file, not a folder"},
               {"missing/deeper", "the folder \"" + at + "missing/deeper\" does not exist"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    gfx::resetModel();
    const fs::path folder = scratch.path() / c.folder;
    expectRefusedBeforeAnyWork(engine_test::errorOf([&] { saving(folder).run(); }),
                               "Cannot write the WAV file \"" + (folder / "res1out.wav").string() +
                                   "\": " + c.reason + ".",
                               80);
  }
  // A user file is not read either: the missing source goes unmentioned.
  gfx::resetModel();
  RunSettings userFile = saving(scratch.path() / "missing");
  userFile.source1 = "User wave file";
  userFile.user_input = scratch / "missing source.wav";
  expectRefusedBeforeAnyWork(engine_test::errorOf([&] { userFile.run(); }),
                             "Cannot write the WAV file \"" + at +
                                 "missing/res1out.wav\": the folder \"" + at +
                                 "missing\" does not exist.",
                             126);
  EXPECT_EQ(scratch.files(), std::vector<std::string>{"plain"}) << "no folder was made";
}

TEST_F(RunOutputFolderTest, AReadOnlyFolderKeepsItsFilesAsTheyWere) {
  const fs::path folder = scratch.path() / "locked";
  fs::create_directory(folder);
  for (const std::string& file : engine_test::kRunFiles) {
    std::ofstream(folder / file) << "the take of yesterday: " << file;
  }
  const auto before = test_support::folderEntries(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::optional<rt::Error> error;
  {
    test_support::PermissionsApply asAnyUser;
    error = engine_test::errorOf([&] { saving(folder).run(); });
  }
  fs::permissions(folder, fs::perms::owner_all);
  expectRefusedBeforeAnyWork(error,
                             "Cannot write the WAV file \"" + (folder / "res1out.wav").string() +
                                 "\": the folder \"" + folder.string() + "\" cannot be written.",
                             80);
  EXPECT_EQ(test_support::folderEntries(folder), before) << "no file replaced, none left behind";
}

// Any of the four files that is not a file a run can replace ends the run before any work, also
// the last one written, and every file stays as it was.
TEST_F(RunOutputFolderTest, ATargetThatIsNoFileEndsTheRunBeforeAnyWork) {
  const fs::path folder = scratch.path() / "takes";
  struct Case {
    std::string kind;
    std::function<void(const fs::path&)> make;
    std::string reason;
  } cases[] = {
      {"named pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       "it is a named pipe, not a file"},
      {"folder", [](const fs::path& f) { fs::create_directory(f); }, "it is a folder"},
      {"link to /dev/null", [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
       "it is a device, not a file"},
      {"socket", [](const fs::path& f) { ASSERT_TRUE(test_support::makeSocketFile(f.string())); },
       "it is a socket, not a file"},
  };
  for (const std::string& target : engine_test::kRunFiles) {
    for (const Case& c : cases) {
      SCOPED_TRACE(target + " is a " + c.kind);
      gfx::resetModel();
      fs::remove_all(folder);
      fs::create_directory(folder);
      for (const std::string& file : engine_test::kRunFiles) {
        if (file != target) std::ofstream(folder / file) << "the take of yesterday: " << file;
      }
      c.make(folder / target);
      const auto before = test_support::folderEntries(folder);
      expectRefusedBeforeAnyWork(
          engine_test::errorOf([&] { saving(folder).run(); }),
          "Cannot write the WAV file \"" + (folder / target).string() + "\": " + c.reason + ".",
          80);
      EXPECT_EQ(test_support::folderEntries(folder), before);
    }
  }
}

// A disk that fills up while a file is written: the write fails, the earlier file of that name
// stays as it was, and no part of the new one is left behind. A limit on the size of files this
// process writes stands in for the full disk.
TEST_F(RunOutputFolderTest, AFullDiskKeepsTheFilesOfTheLastRun) {
  const fs::path folder = scratch.path() / "takes";
  fs::create_directory(folder);
  saving(folder).run();
  const auto before = test_support::folderEntries(folder);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a signal
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  gfx::resetModel();
  const std::optional<rt::Error> error = engine_test::errorOf([&] { saving(folder).run(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), rt::ErrorKind::File);
  EXPECT_NE(error->message().find("res1out.wav"), std::string::npos) << error->message();
  EXPECT_EQ(test_support::folderEntries(folder), before);
}

TEST_F(RunOutputFolderTest, FolderNamesWithDotsAndBlanksHoldTheFilesUnderTheirOwnNames) {
  for (const std::string name : {"my.dir", "two words", "trailing blank ", " leading blank",
                                 "..dots..", ".hidden", "x.", "a.b c.d"}) {
    SCOPED_TRACE("\"" + name + "\"");
    const fs::path folder = scratch.path() / name;
    fs::create_directory(folder);
    saving(folder).run();
    std::vector<std::string> written = scratch.files(name);
    EXPECT_EQ(written, engine_test::kRunFiles);
    expectCompleteRunFiles(folder);
  }
  EXPECT_EQ(scratch.files().size(), 8u) << "nothing was written beside the folders";
}

TEST_F(RunOutputFolderTest, AnEmptyFolderTextMeansTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::create_directory(scratch.path() / "here");
  fs::current_path(scratch.path() / "here");
  const std::optional<rt::Error> error = engine_test::errorOf([&] { saving("").run(); });
  fs::current_path(before);
  ASSERT_FALSE(error) << error->message();
  expectCompleteRunFiles(scratch.path() / "here");
}

TEST_F(RunOutputFolderTest, ExistingFilesAreReplacedOnlyByCompleteNewOnes) {
  const fs::path folder = scratch.path() / "takes";
  fs::create_directory(folder);
  for (const std::string& file : engine_test::kRunFiles) {
    std::ofstream(folder / file) << "the take of yesterday";
  }
  saving(folder).run();
  expectCompleteRunFiles(folder);

  // A named pipe in the place of res2out.wav, made while the run works, after resonance 1's
  // files were written (at resonance 2's first echo): the run fails when that file's turn comes,
  // the pipe stays, resonance 1's files are new and complete, and the combined file of the
  // earlier run stays as it was.
  class PipeMadeAtPassTwo : public rt::ConsoleCapture {
   public:
    explicit PipeMadeAtPassTwo(fs::path file) : file_(std::move(file)) {}
    void write(std::string_view text) override {
      if (text.starts_with("k = ") && ++passes_ == 2) {
        fs::remove(file_);
        mkfifo(file_.c_str(), 0600);
      }
    }

   private:
    fs::path file_;
    int passes_ = 0;
  };
  std::ofstream(folder / "res1_and_2_out.wav", std::ios::trunc) << "the take of yesterday";
  gfx::resetModel();
  std::optional<rt::Error> error;
  {
    PipeMadeAtPassTwo change(folder / "res2out.wav");
    error = engine_test::errorOf([&] { saving(folder).run(); });
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "Cannot write the WAV file \"" + (folder / "res2out.wav").string() +
                                  "\": it is a named pipe, not a file.");
  EXPECT_TRUE(fs::is_fifo(folder / "res2out.wav"));
  EXPECT_EQ(engine_test::frameOf(*error, "mivast1_pink2002f")->line, 214) << "pass 2";
  engine_test::expectCompleteWave(folder / "res1out.wav", 4096, kFrames);
  engine_test::expectCompleteWave(folder / "input.wav", 4096, kFrames);
  EXPECT_EQ(bytesOf(folder / "res1_and_2_out.wav"), "the take of yesterday");
  EXPECT_EQ(scratch.files("takes"), engine_test::kRunFiles) << "no temporary file left";
}

}  // namespace
