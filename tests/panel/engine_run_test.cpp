// A run from the run button with the real engine, at the layout's entries with saving on: the
// engine's figures and files appear, and an engine error leaves the window usable.
#include <algorithm>
#include <filesystem>

#include "panel_fixture.h"

namespace panel_test {
namespace {

class EngineRun : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    panel::replaceEngineForTests(nullptr);  // the real engine
    out_ = std::filesystem::temp_directory_path() / ("tavrin-run-" + std::to_string(getpid()));
    std::filesystem::remove_all(out_);
    std::filesystem::create_directories(out_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(out_, ignored);
    PanelTest::TearDown();
  }
  std::filesystem::path out_;
};

std::vector<double> windowNumbers(const json& model) {
  std::vector<double> numbers;
  for (const json& w : model["windows"]) {
    if (!w["number"].is_null()) numbers.push_back(w["number"].get<double>());
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

TEST_F(EngineRun, TheDefaultRunWithSavingDrawsItsFiguresAndWritesItsFiles) {
  start();
  choose("save1", 1);
  type("pathout", out_.string());
  gfx::queueKeyPress(' ');
  clearConsole();
  press("run1");
  EXPECT_EQ(console().find("Exception!"), std::string::npos) << console();
  EXPECT_EQ(console().rfind("f0 = 500\n", 0), 0u);
  EXPECT_NE(console().find("Fs = 4096\n"), std::string::npos);
  EXPECT_EQ(windowNumbers(model()), (std::vector<double>{100, 105, 106, 107, 110, 129}));
  for (const char* file : {"res1out.wav", "res2out.wav", "input.wav", "res1_and_2_out.wav"}) {
    EXPECT_TRUE(std::filesystem::exists(out_ / file)) << file;
  }
  EXPECT_TRUE(model()["dialogs"].empty());
  EXPECT_EQ(gfx::queuedKeyPresses(), 0u);
}

TEST_F(EngineRun, AnEngineErrorIsShownAndTheNextRunWorks) {
  start();
  choose("source1", 2);  // a user file that does not exist
  type("user_input", (out_ / "missing.wav").string());
  gfx::queueKeyPress(' ');
  clearConsole();
  press("run1");
  EXPECT_NE(console().find("Exception!  File: "), std::string::npos) << console();
  EXPECT_NE(console().find("tavrin2/run1_Callback line 1130"), std::string::npos) << console();
  const json dialogs = model()["dialogs"];
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs.back()["message"].get<std::string>().find("missing.wav"), std::string::npos);
  EXPECT_EQ(gfx::queuedKeyPresses(), 1u);  // no key-press wait after the error

  choose("source1", 1);
  clearConsole();
  press("run1");
  EXPECT_EQ(console().find("Exception!"), std::string::npos) << console();
  EXPECT_EQ(gfx::queuedKeyPresses(), 0u);
  EXPECT_EQ(windowNumbers(model()), (std::vector<double>{100, 105, 106, 107, 110, 129}));
}

}  // namespace
}  // namespace panel_test
