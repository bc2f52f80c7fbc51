// Bad entries typed into each numeric box, then the run button, with the real engine, playing
// into a capture and saving: one "You must enter a numeric value" dialog per entry that is not a
// number, then the engine's own outcome (a complete run, or its error reported on the console and
// in a dialog); the window stays usable, and the next run with the box put right works.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "panel_fixture.h"
#include "platform/audio/sound_player.h"

namespace panel_test {
namespace {

namespace fs = std::filesystem;

const char* const kBoxes[] = {"f01",       "q1",      "peak_dip1", "thresh1",  "f02",      "q2",
                              "peak_dip2", "thresh2", "spectmin",  "spectmax", "lenburst", "gain1"};

struct Entry {
  const char* text;
  bool number;  // false: the run handler's own dialog comes first
};
constexpr Entry kEntries[] = {{"", false},   {"abc", false},  {"1e400", true},
                              {"-5", true},  {"0", true},     {"NaN", false},
                              {"Inf", true}, {"1e300", true}, {" 12abc", false}};

class BadEntriesTest : public PanelTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    panel::replaceEngineForTests(nullptr);  // the real engine
    out_ = fs::temp_directory_path() / ("tavrin-bad-entries-" + std::to_string(getpid()));
    fs::remove_all(out_);
    fs::create_directories(out_);
    start();
    choose("play1", 1);
    choose("save1", 1);
    type("pathout", out_.string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(out_, ignored);
    PanelTest::TearDown();
  }

  // The dialogs now open by handle, as "<title>: <message>".
  static std::map<double, std::string> dialogs() {
    std::map<double, std::string> texts;
    const json described = model();
    for (const json& d : described["dialogs"]) {
      texts[d["handle"].get<double>()] =
          d["title"].get<std::string>() + ": " + d["message"].get<std::string>();
    }
    return texts;
  }

  struct Outcome {
    std::vector<std::string> newDialogs;
    bool failed = false;
  };
  // Presses the run button with one key press ready for the wait that follows a complete run.
  Outcome pressRun() {
    const std::map<double, std::string> before = dialogs();
    if (gfx::queuedKeyPresses() == 0) gfx::queueKeyPress(' ');
    clearConsole();
    gfx::clearSelectionLog();
    audio::SoundCapture sound;
    press("run1");
    Outcome outcome;
    // Dialogs opened by this press, in the order they opened (handles grow).
    for (const auto& [handle, text] : dialogs()) {
      if (!before.contains(handle)) outcome.newDialogs.push_back(text);
    }
    outcome.failed = console().find("Exception!") != std::string::npos;
    if (!outcome.failed) {
      EXPECT_EQ(gfx::queuedKeyPresses(), 0u) << "a complete run waits for its key press";
      EXPECT_EQ(sound.sounds().size(), 2u);
    }
    // Whatever the run wrote is complete; nothing else is left in the folder.
    for (const auto& file : fs::directory_iterator(out_)) {
      const auto size = static_cast<int64_t>(fs::file_size(file.path()));
      engine_test::expectCompleteWave(file.path(), 4096, (size - 44) / 2);
    }
    return outcome;
  }

  fs::path out_;
};

TEST_P(BadEntriesTest, EachEntryGetsItsDialogThenTheEnginesOutcome) {
  const char* box = kBoxes[GetParam()];
  const std::string good = gfx::getProperty(control(box), "String").toUtf8();
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(std::string(box) + " = \"" + entry.text + "\"");
    type(box, entry.text);
    const Outcome outcome = pressRun();
    const auto asked = std::count(outcome.newDialogs.begin(), outcome.newDialogs.end(),
                                  "Bad Input: You must enter a numeric value");
    EXPECT_EQ(asked, entry.number ? 0 : 1);
    if (outcome.failed) {
      ASSERT_FALSE(outcome.newDialogs.empty());
      EXPECT_EQ(outcome.newDialogs.back().rfind("Error: ", 0), 0u) << outcome.newDialogs.back();
    }
    std::cout << "[bad entry] " << box << " = \"" << entry.text << "\": " << asked
              << " numeric-value dialog(s), then "
              << (outcome.failed ? outcome.newDialogs.back() : std::string("a complete run"))
              << "\n";

    // Put right, the box gives a complete run again.
    type(box, good);
    const Outcome next = pressRun();
    EXPECT_FALSE(next.failed) << console();
    EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("Low", 0));
    for (const std::string& file : engine_test::kRunFiles) {
      engine_test::expectCompleteWave(out_ / file, 4096, engine_test::runFileFrames(13652, 4096));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryNumericBox, BadEntriesTest, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kBoxes[info.param]);
                         });

}  // namespace
}  // namespace panel_test
