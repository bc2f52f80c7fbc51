// Dialogs, closing by handle, windows made from a layout, the control hook and the key-press wait.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/model.h"

namespace {

using json = nlohmann::json;
using rt::NumArray;

class Windows : public GraphicsTest {};

// Three dialogs are opened: first and again share a title, second has its own. Opening again takes
// first's place, so first's handle stops being valid and the model holds only two dialogs.
TEST_F(Windows, AHelpDialogReplacesTheOpenOneOfTheSameTitle) {
  const NumArray message = NumArray::text("MODIFIED...ORIGINAL...MODIFIED...ORIGINAL...");
  const gfx::Handle first = gfx::helpDialog(message, NumArray::text("AURALIZING RESONANCE 1"));
  const gfx::Handle again =
      gfx::helpDialog(NumArray::text("again"), NumArray::text("AURALIZING RESONANCE 1"));
  const gfx::Handle second = gfx::helpDialog(message, NumArray::text("AURALIZING RESONANCE 2"));
  EXPECT_FALSE(gfx::isHandle(first));
  EXPECT_TRUE(gfx::isHandle(again));
  const json dialogs = model()["dialogs"];
  ASSERT_EQ(dialogs.size(), 2u);
  // The list is in opening order, so the dialog that replaced first comes before second, and it
  // carries again's text.
  EXPECT_EQ(dialogs[0]["handle"].get<double>(), again);
  EXPECT_EQ(dialogs[0]["kind"], "help");
  EXPECT_EQ(dialogs[0]["message"], "again");
  EXPECT_EQ(dialogs[1]["handle"].get<double>(), second);
  EXPECT_EQ(dialogs[1]["title"], "AURALIZING RESONANCE 2");
}

// closeWindow must not fail on a handle that was closed already or never existed. It refuses only
// live objects that are not windows.
TEST_F(Windows, ClosingAHandleThatIsGoneDoesNothing) {
  const gfx::Handle dialog = gfx::helpDialog("playing", "AURALIZING RESONANCE 1");
  gfx::selectFigure(100);
  gfx::closeWindow(dialog);  // the user dismissed it ...
  gfx::closeWindow(dialog);  // ... and the engine closes it all the same
  // 12345.5 is a non-integer handle. No call in this test issues it.
  gfx::closeWindow(12345.5);
  // No figure 12 was made, so this closes nothing rather than creating a figure or raising an
  // error.
  gfx::closeWindow(12);
  EXPECT_TRUE(model()["dialogs"].empty());
  EXPECT_EQ(model()["windows"].size(), 1u);
  // An object that is not a window is refused.
  const gfx::Handle axes = gfx::currentAxes();
  graphicsError([&] { gfx::closeWindow(axes); });
  // The root is a live object but not a window, so it is refused like the axes.
  graphicsError([] { gfx::closeWindow(gfx::kRootHandle); });
}

TEST_F(Windows, ErrorDialogsStackOnePerBadEntry) {
  for (int i = 0; i < 3; ++i) {
    // Three dialogs with the same title and "modal" mode are opened, and each stays open, unlike
    // help dialogs.
    gfx::errorDialog("You must enter a numeric value", "Bad Input", "modal");
  }
  const json dialogs = model()["dialogs"];
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[2]["kind"], "error");
  EXPECT_EQ(dialogs[2]["title"], "Bad Input");
  EXPECT_EQ(dialogs[2]["mode"], "modal");
  // The "replace" mode closes the open dialogs of the same title before opening, so the three
  // become one.
  gfx::errorDialog(NumArray::text("Increase Fs!"), NumArray::text("Bad Input"),
                   NumArray::text("replace"));
  EXPECT_EQ(model()["dialogs"].size(), 1u);
  // An unrecognised mode string is a graphics error.
  graphicsError([] {
    gfx::errorDialog(NumArray::text("m"), NumArray::text("t"), NumArray::text("sometimes"));
  });
}

TEST_F(Windows, ALayoutWindowHoldsTaggedControlsAndReportsTheirActivation) {
  const gfx::Handle main =
      gfx::createWindow({{"Visible", NumArray::text("off")}, {"Name", NumArray::text("tavrin2")}});
  const gfx::Handle popup = gfx::createControl(
      main, "popup",
      {{"Tag", NumArray::text("Fs")},
       {"String", NumArray::cellRow({NumArray::text("1024"), NumArray::text("2048")})},
       {"Value", NumArray::scalar(1)},
       {"Callback", NumArray::text("Fs_Callback")}});
  const gfx::Handle run = gfx::createControl(main, "PushButton", {{"Tag", NumArray::text("run1")}});
  EXPECT_EQ(gfx::windowOf(popup), main);
  EXPECT_EQ(gfx::currentFigure(), main);

  std::vector<gfx::Handle> activated;
  gfx::setControlActivatedHook([&](gfx::Handle h) { activated.push_back(h); });
  // Changing the value through the model does not call the hook. Only activateControl does.
  gfx::setProperty(popup, "Value", 2);
  gfx::activateControl(popup);
  gfx::activateControl(run);
  // activateControl silently ignores a window handle and a handle no object holds. Neither reaches
  // the hook.
  gfx::activateControl(main);     // not a control
  gfx::activateControl(99.0625);  // gone
  // After the hook is cleared, activation reaches nobody, so the list holds exactly popup and run.
  gfx::setControlActivatedHook(nullptr);
  gfx::activateControl(run);
  EXPECT_EQ(activated, (std::vector<gfx::Handle>{popup, run}));

  const json w = window(main);
  EXPECT_EQ(w["kind"], "window");
  // A window made from a layout has no figure number, so its number is null.
  EXPECT_TRUE(w["number"].is_null());
  EXPECT_EQ(w["visible"], false);
  ASSERT_EQ(w["controls"].size(), 2u);
  EXPECT_EQ(w["controls"][0]["style"], "popup");
  EXPECT_EQ(w["controls"][0]["tag"], "Fs");
  EXPECT_EQ(w["controls"][0]["string"], json::array({"1024", "2048"}));
  EXPECT_EQ(w["controls"][0]["value"], 2);
  EXPECT_EQ(w["controls"][0]["callback"], "Fs_Callback");
  EXPECT_EQ(w["controls"][1]["style"], "pushbutton");
}

TEST_F(Windows, AControlRefusedWhileBeingMadeLeavesNothingBehind) {
  const gfx::Handle main = gfx::createWindow();
  std::vector<gfx::Change> heard;
  const int id = gfx::subscribe([&](const gfx::Change& c) { heard.push_back(c); });
  graphicsError([&] {
    // Tag is valid but "Stile" is not. The whole control is refused, not made with only its Tag.
    gfx::createControl(main, "edit", {{"Tag", NumArray::text("f01")}, {"Stile", NumArray()}});
  });
  // The slider style is refused.
  graphicsError([&] { gfx::createControl(main, "slider"); });
  gfx::unsubscribe(id);
  // Both refusals leave no child under the window and send no change to subscribers, so nothing
  // was added and then taken back.
  EXPECT_TRUE(gfx::findObject(main)->children.empty());
  EXPECT_TRUE(heard.empty());
}

TEST_F(Windows, TheKeyPressWaitTakesQueuedKeysAndNeverBlocksHeadless) {
  // With an empty queue and no hook, the wait returns at once and does not block.
  gfx::waitForKeyPress();  // empty queue: returns at once
  gfx::queueKeyPress(' ');
  gfx::queueKeyPress('q');
  // One wait takes one queued key, so two become one.
  gfx::waitForKeyPress();
  EXPECT_EQ(gfx::queuedKeyPresses(), 1u);

  int waits = 0;
  gfx::setKeyPressWaitHook([&] { ++waits; });
  gfx::waitForKeyPress();
  gfx::setKeyPressWaitHook(nullptr);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(gfx::queuedKeyPresses(), 1u);
}

TEST(GraphicsLayer, IncludesNoQtHeader) {
  const auto folder =
      std::filesystem::path(__FILE__).parent_path() / "../../../src/platform/graphics";
  ASSERT_TRUE(std::filesystem::exists(folder)) << folder;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    // Each text is searched for angle or quoted includes of Q-named headers and for any path into
    // the Qt front end.
    for (const char* qt : {"#include <Q", "#include <q", "#include \"Q", "platform/qt/"}) {
      EXPECT_EQ(text.str().find(qt), std::string::npos) << entry.path() << " has " << qt;
    }
  }
  // This guards against an empty folder letting the loop pass with no file checked.
  EXPECT_GT(files, 0);
}

}  // namespace
