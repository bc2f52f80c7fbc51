// Where the program's own files are found: the start folder first, then the data folder beside
// the program; names that lie in another folder are never looked up.
#include "platform/runtime/program_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(start());
    fs::current_path(start());
  }
  void TearDown() override {
    fs::current_path(previous_);
    rt::setProgramDataFolder({});
  }
  fs::path start() const { return folder_.path() / "start"; }
  fs::path data() const { return folder_.path() / "data"; }
  fs::path other() const { return folder_.path() / "other"; }

 private:
  test_support::ScratchFolder folder_;
  fs::path previous_;
};

TEST_F(ProgramFilesTest, TheStartFolderComesFirstThenTheDataFolder) {
  touch(data() / "logo.jpg");
  touch(data() / "layout.fig");
  touch(start() / "layout.fig");
  touch(data() / "Haldor - One.wav");
  touch(other() / "logo.jpg");
  rt::setProgramDataFolder(data());
  const std::string here = fs::current_path().string();

  struct Case {
    std::string name, found;
  } cases[] = {
      {"logo.jpg", (data() / "logo.jpg").string()},
      {"layout.fig", "layout.fig"},  // the user's own copy in the start folder wins
      {"Haldor - One.wav", (data() / "Haldor - One.wav").string()},
      // The start folder joined with the name, as the logo is named.
      {here + "\\logo.jpg", (data() / "logo.jpg").string()},
      {here + "/logo.jpg", (data() / "logo.jpg").string()},
      {here + "\\layout.fig", here + "\\layout.fig"},
      // Another folder: the name stays, so its file routine reports what is missing there.
      {"sub\\logo.jpg", "sub\\logo.jpg"},
      {(other() / "layout.fig").string(), (other() / "layout.fig").string()},
      {"missing.wav", "missing.wav"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::findProgramFile(c.name), c.found) << c.name;

  rt::setProgramDataFolder({});
  EXPECT_EQ(rt::findProgramFile("logo.jpg"), "logo.jpg");
}

TEST_F(ProgramFilesTest, TheDataFolderIsTheInstalledOneOrTheBuildsShareFolder) {
  const fs::path program = other() / "bin" / "tavrin2";
  touch(program);
  EXPECT_EQ(rt::dataFolderBeside(program), fs::path());
  fs::create_directories(other() / "share");
  EXPECT_EQ(rt::dataFolderBeside(program), other() / "share");
  fs::create_directories(other() / "share" / "tavrin2");
  EXPECT_EQ(rt::dataFolderBeside(program), other() / "share" / "tavrin2");
  EXPECT_EQ(rt::dataFolderBeside(fs::path()), fs::path());
}

}  // namespace
