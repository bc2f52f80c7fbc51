// Runs with Play ticked whose sound never reaches a device: the run goes on, draws and writes
// everything, opens and closes its announcements, and says once per run why nothing was heard.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/model.h"
#include "platform/runtime/console.h"
#include "support/scratch_folder.h"

namespace {

using engine_test::RunSettings;

// Dialogs opened and closed, by title, in order.
class DialogEvents {
 public:
  DialogEvents() {
    id_ = gfx::subscribe([this](const gfx::Change& change) {
      if (change.objectKind != gfx::ObjectKind::Dialog) return;
      if (change.kind == gfx::ChangeKind::Created) {
        titles_[change.handle] = gfx::getProperty(change.handle, "Name").toUtf8();
        events.push_back("open " + titles_[change.handle]);
      } else if (change.kind == gfx::ChangeKind::Deleted) {
        events.push_back("close " + titles_[change.handle]);
      }
    });
  }
  ~DialogEvents() { gfx::unsubscribe(id_); }
  DialogEvents(const DialogEvents&) = delete;
  DialogEvents& operator=(const DialogEvents&) = delete;

  std::vector<std::string> events;

 private:
  int id_ = 0;
  std::map<gfx::Handle, std::string> titles_;
};

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class RunPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }

  // A pink run at 4096 Hz with Play and saving ticked; checks that it completed as usual.
  void runAndExpectComplete() {
    std::filesystem::remove_all(folder.path() / "out");
    std::filesystem::create_directory(folder.path() / "out");
    RunSettings run;
    run.play = 1;
    run.savfiles = 1;
    run.path = folder / "out";
    gfx::clearSelectionLog();
    const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
    ASSERT_FALSE(error) << error->message();
    EXPECT_EQ(engine_test::drawingOrder(), engine_test::runFigures("Low", 0));
    for (const std::string& file : engine_test::kRunFiles) {
      engine_test::expectCompleteWave(folder.path() / "out" / file, 4096,
                                      engine_test::runFileFrames(13652, 4096));
    }
  }

  // The run's one warning, "Cannot <what>" and what the run does instead, in the one dialog left
  // open and on the console.
  void expectWarnedOnce(const std::string& what) {
    const std::string goesOn =
        " The run goes on without sound; its figures and files are made as usual.";
    const nlohmann::json dialogs = engine_test::model()["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["kind"], "warning");
    EXPECT_EQ(dialogs[0]["title"], "No Sound");
    EXPECT_EQ(dialogs[0]["mode"], "non-modal");
    EXPECT_EQ(dialogs[0]["message"], "Cannot " + what + goesOn);
    EXPECT_EQ(occurrences(console.text(), "Warning"), 1u) << console.text();
    EXPECT_NE(console.text().find("Warning: cannot " + what + goesOn + "\n"), std::string::npos)
        << console.text();
  }

  rt::ConsoleCapture console;
  test_support::ScratchFolder folder;
};

TEST_F(RunPlaybackTest, WithoutASoundDeviceEachRunGoesOnAndWarnsOnce) {
  audio::SoundCapture sound;
  sound.actAsNoDevice();
  DialogEvents dialogs;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    dialogs.events.clear();
    console.clear();
    runAndExpectComplete();

    std::vector<std::string> expected = {
        "open AURALIZING RESONANCE 1", "open No Sound", "close AURALIZING RESONANCE 1",
        "open AURALIZING RESONANCE 2", "close AURALIZING RESONANCE 2"};
    // The earlier run's warning, still open, gives way to this run's.
    if (run == 2) expected.insert(expected.begin() + 1, "close No Sound");
    EXPECT_EQ(dialogs.events, expected);
    expectWarnedOnce("play the sound: there is no audio output device.");
  }
  EXPECT_TRUE(sound.sounds().empty());
}

TEST_F(RunPlaybackTest, ADeviceThatFailsWhilePlayingLeavesTheRestOfTheRunSilent) {
  audio::SoundCapture sound;
  sound.actAsFailingAfter(4096, "Unanticipated host error");
  DialogEvents dialogs;
  runAndExpectComplete();

  // The first resonance was heard for a second; the second is not tried.
  ASSERT_EQ(sound.sounds().size(), 1u);
  EXPECT_EQ(sound.sounds()[0].samples.size(), 4096u);
  EXPECT_EQ(dialogs.events,
            (std::vector<std::string>{"open AURALIZING RESONANCE 1", "open No Sound",
                                      "close AURALIZING RESONANCE 1", "open AURALIZING RESONANCE 2",
                                      "close AURALIZING RESONANCE 2"}));
  expectWarnedOnce(
      "play the sound to its end: the audio output device \"test device\" failed while playing "
      "(Unanticipated host error).");
}

}  // namespace
