// Output folders a user may type: missing, not writable, with dots and blanks in the name. Every
// file of a run is complete or not written at all, and an existing file is replaced only by a
// complete new one.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using test_support::bytesOf;

namespace fs = std::filesystem;
using engine_test::RunSettings;
using test_support::ScratchFolder;

// The pink source at 4096 Hz with lenburst 0.5 has 13652 samples.
const int64_t kFrames = engine_test::runFileFrames(13652, 4096);

// While it lives, file permissions hold for this thread even when the tests run as root: the
// capabilities that override them leave the thread's effective set (the permitted set keeps them,
// so they come back afterwards). The raw system call acts on the calling thread only.
class PermissionsApply {
 public:
  PermissionsApply() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsApply() {
    if (changed_) syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool changed_ = false;
};

// Every entry of a folder with its content ("<folder>" for a folder).
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    found[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : bytesOf(entry.path());
  }
  return found;
}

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

TEST_F(RunOutputFolderTest, AFolderThatCannotTakeFilesEndsTheRunBeforeAnyFileIsWritten) {
  std::ofstream(scratch / "plain") << "a file, not a folder";
  struct Case {
    std::string folder;  // inside the scratch folder
    std::string reason;
  } cases[] = {
      {"missing", "the folder \"" + (scratch / "missing") + "\" does not exist"},
      {"plain/out", "\"" + (scratch / "plain") + "\" is a file, not a folder"},
      {"missing/deeper", "the folder \"" + (scratch / "missing/deeper") + "\" does not exist"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    gfx::resetModel();
    const fs::path folder = scratch.path() / c.folder;
    const std::optional<rt::Error> error = engine_test::errorOf([&] { saving(folder).run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), rt::ErrorKind::File);
    EXPECT_EQ(error->message(), "Cannot write the WAV file \"" + (folder / "res1out.wav").string() +
                                    "\": " + c.reason + ".");
    const rt::ErrorFrame* at = engine_test::frameOf(*error, "biquad_res2f");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->line, 239) << "the first file of resonance 1";
    EXPECT_TRUE(engine_test::figure(105).is_null()) << "the run ended in pass 1";
  }
  EXPECT_EQ(scratch.files(), std::vector<std::string>{"plain"}) << "no folder was made";
}

TEST_F(RunOutputFolderTest, AReadOnlyFolderKeepsItsFilesAsTheyWere) {
  const fs::path folder = scratch.path() / "locked";
  fs::create_directory(folder);
  for (const std::string& file : engine_test::kRunFiles) {
    std::ofstream(folder / file) << "the take of yesterday: " << file;
  }
  const auto before = contents(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::optional<rt::Error> error;
  {
    PermissionsApply asAnyUser;
    error = engine_test::errorOf([&] { saving(folder).run(); });
  }
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "Cannot write the WAV file \"" + (folder / "res1out.wav").string() +
                                  "\": the folder \"" + folder.string() + "\" cannot be written.");
  EXPECT_EQ(contents(folder), before) << "no file replaced, no file left behind";
}

// A disk that fills up while a file is written: the write fails, the earlier file of that name
// stays as it was, and no part of the new one is left behind. A limit on the size of files this
// process writes stands in for the full disk.
TEST_F(RunOutputFolderTest, AFullDiskKeepsTheFilesOfTheLastRun) {
  const fs::path folder = scratch.path() / "takes";
  fs::create_directory(folder);
  saving(folder).run();
  const auto before = contents(folder);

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
  EXPECT_EQ(contents(folder), before);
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

  // A folder in the place of res2out.wav: resonance 1's files are new and complete, resonance 2
  // fails, and the combined file of the earlier run stays as it was.
  std::ofstream(folder / "res1_and_2_out.wav", std::ios::trunc) << "the take of yesterday";
  fs::remove(folder / "res2out.wav");
  fs::create_directory(folder / "res2out.wav");
  gfx::resetModel();
  const std::optional<rt::Error> error = engine_test::errorOf([&] { saving(folder).run(); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->message().find("it is a folder"), std::string::npos) << error->message();
  EXPECT_EQ(engine_test::frameOf(*error, "mivast1_pink2002f")->line, 214) << "pass 2";
  engine_test::expectCompleteWave(folder / "res1out.wav", 4096, kFrames);
  engine_test::expectCompleteWave(folder / "input.wav", 4096, kFrames);
  EXPECT_EQ(bytesOf(folder / "res1_and_2_out.wav"), "the take of yesterday");
  EXPECT_EQ(scratch.files("takes"), engine_test::kRunFiles) << "no temporary file left";
}

}  // namespace
