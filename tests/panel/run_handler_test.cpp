// The run button: 21 echoes in order, one dialog per entry that is not a number, the engine
// called once with the 17 settings in position order, then the key-press wait.
#include <cmath>

#include "panel_fixture.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"

namespace panel_test {
namespace {

// Splits on '\n' and keeps empty lines between newlines; text after the last newline is dropped,
// so only newline-terminated echoes are counted, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    out.push_back(text.substr(from, at - from));
  }
  return out;
}

// The 21 echoed names in echo order; the first four names come once as single values and again as
// two-value rows.
const std::vector<std::string> kEchoNames = {
    "f0",         "Q",        "peak_dip", "thresh",    "f0",        "Q",      "peak_dip",
    "thresh",     "spectmin", "spectmax", "lenburst",  "play1",     "gain1",  "source1",
    "user_input", "save1",    "pathout",  "verbosity", "plotspect", "xscale", "Fs"};

// SetUp starts the panel, which leaves the console empty, and writes each new dialog into the
// console as "<title: message>" so tests see where a dialog opens among the echoes.
class RunTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start();
    // Dialogs appear in the transcript where they open.
    observer_ = gfx::subscribe([](const gfx::Change& change) {
      // Only dialog creations are written; every other change is ignored.
      if (change.kind == gfx::ChangeKind::Created && change.objectKind == gfx::ObjectKind::Dialog) {
        const gfx::Object* dialog = gfx::findObject(change.handle);
        rt::consoleLine("<" + dialog->as<gfx::DialogState>().title + ": " +
                        dialog->as<gfx::DialogState>().message + ">");
      }
    });
  }
  void TearDown() override {
    // The observer is removed before the base teardown resets the model.
    gfx::unsubscribe(observer_);
    PanelTest::TearDown();
  }

  // EXPECT_EQ reports a wrong count and carries on; with no call at all, at(0) throws and the test
  // stops there.
  const std::vector<NumArray>& onlyEngineCall() const {
    EXPECT_EQ(engineCalls.size(), 1u);
    return engineCalls.at(0);
  }

 private:
  int observer_ = 0;
};

TEST_F(RunTest, ARunWithTheLayoutsEntriesEchoesTwentyOneValuesAndCallsTheEngineOnce) {
  // The queued space is the key the run waits for at its end; the last check confirms it was
  // taken.
  gfx::queueKeyPress(' ');
  press("run1");
  EXPECT_EQ(lines(console()),
            (std::vector<std::string>{"f0 = 500",          "Q = 5",
                                      "peak_dip = 10",     "thresh = -20",
                                      "f0 = [500 1500]",   "Q = [5 10]",
                                      "peak_dip = [10 6]", "thresh = [-20 -20]",
                                      "spectmin = 20",     "spectmax = 2000",
                                      "lenburst = 500",    "play1 = 0",
                                      "gain1 = 1",         "source1 = 'Pink noise bursts'",
                                      "user_input = ''",   "save1 = 0",
                                      "pathout = '.'",     "verbosity = 'Low'",
                                      "plotspect = 0",     "xscale = 'Linear'",
                                      "Fs = 4096"}));
  // Positions: 0 spectmin, 1 spectmax, 2 pathout, 4 Fs, 5 xscale, 7 to 10 the f0, Q, peak_dip and
  // thresh rows, 11 source1, 12 user_input, 13 verbosity, 15 burst length, 16 gain1; 3, 6 and 14
  // hold the three tick boxes.
  const std::vector<NumArray>& s = onlyEngineCall();
  ASSERT_EQ(s.size(), 17u);
  EXPECT_EQ(s[0].toDouble(), 20);
  EXPECT_EQ(s[1].toDouble(), 2000);
  EXPECT_EQ(s[2].toUtf8(), ".");
  EXPECT_EQ(s[3].toDouble(), 0);
  EXPECT_EQ(s[4].toDouble(), 4096);
  EXPECT_EQ(s[5].toUtf8(), "Linear");
  EXPECT_EQ(s[6].toDouble(), 0);
  EXPECT_EQ(s[7].realData(), (std::vector<double>{500, 1500}));
  EXPECT_EQ(s[8].realData(), (std::vector<double>{5, 10}));
  EXPECT_EQ(s[9].realData(), (std::vector<double>{10, 6}));
  EXPECT_EQ(s[10].realData(), (std::vector<double>{-20, -20}));
  EXPECT_EQ(s[7].rows(), 1);
  EXPECT_EQ(s[11].toUtf8(), "Pink noise bursts");
  EXPECT_TRUE(s[12].isText());
  // The empty file entry still arrives as text rather than as an empty number.
  EXPECT_EQ(s[12].toUtf8(), "");
  EXPECT_EQ(s[13].toUtf8(), "Low");
  EXPECT_EQ(s[14].toDouble(), 0);
  // The burst length is divided by 1000 on the way: the echoed 500 arrives as 0.5.
  EXPECT_EQ(s[15].toDouble(), 0.5);
  EXPECT_EQ(s[16].toDouble(), 1);
  EXPECT_TRUE(model()["dialogs"].empty());
  EXPECT_EQ(gfx::queuedKeyPresses(), 0u);  // the handler waited for the key
}

// Popups arrive as their item texts and ticked boxes as 1; for example, Fs item 6 arrives as
// 44100.
TEST_F(RunTest, ChosenSettingsAndTickedBoxesReachTheEngineUnconverted) {
  choose("Fs", 6);
  choose("verbosity", 2);
  choose("linlog", 2);
  choose("source1", 2);
  choose("play1", 1);
  choose("save1", 1);
  choose("plotspect", 1);
  // Text with a space or a backslash reaches the engine exactly as typed.
  type("user_input", "take 3.wav");
  type("pathout", "out\\today");
  type("lenburst", "250");
  clearConsole();
  press("run1");
  const std::vector<std::string> echoed = lines(console());
  ASSERT_EQ(echoed.size(), 21u);
  EXPECT_EQ(echoed[10], "lenburst = 250");
  const std::vector<NumArray>& s = onlyEngineCall();
  // The typed 250 arrives as 250 / 1000 = 0.25.
  EXPECT_EQ(s[15].toDouble(), 0.25);
  EXPECT_EQ(s[4].toDouble(), 44100);
  EXPECT_EQ(s[5].toUtf8(), "Log");
  EXPECT_EQ(s[13].toUtf8(), "High");
  EXPECT_EQ(s[11].toUtf8(), "User wave file");
  EXPECT_EQ(s[12].toUtf8(), "take 3.wav");
  EXPECT_EQ(s[2].toUtf8(), "out\\today");
  EXPECT_EQ(s[3].toDouble(), 1);
  EXPECT_EQ(s[6].toDouble(), 1);
  EXPECT_EQ(s[14].toDouble(), 1);
}

// "ten" in the second Q box makes only that row's second value NaN; its one dialog opens right
// after the row's echo, so 21 echoes plus 1 dialog give 22 lines.
TEST_F(RunTest, OnlyTheSecondQIsBadOneDialogRightAfterItsEchoAndTheRunGoesOn) {
  type("q2", "ten");
  clearConsole();
  press("run1");
  const std::vector<std::string> echoed = lines(console());
  ASSERT_EQ(echoed.size(), 22u);
  EXPECT_EQ(echoed[1], "Q = 5");
  EXPECT_EQ(echoed[5], "Q = [5 NaN]");
  EXPECT_EQ(echoed[6], "<Bad Input: You must enter a numeric value>");
  EXPECT_EQ(echoed[7], "peak_dip = [10 6]");
  const json dialogs = model()["dialogs"];
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["mode"], "modal");
  const std::vector<NumArray>& s = onlyEngineCall();
  // at counts from 1: element 1 is the first box's 5 and element 2 the NaN.
  EXPECT_EQ(s[8].at(1), 5);
  EXPECT_TRUE(std::isnan(s[8].at(2)));
}

TEST_F(RunTest, EveryNumericBoxEmptyGivesTwelveDialogsInReadingOrder) {
  for (const char* tag : {"f01", "q1", "peak_dip1", "thresh1", "f02", "q2", "peak_dip2", "thresh2",
                          "spectmin", "spectmax", "lenburst", "gain1"}) {
    type(tag, "");
  }
  clearConsole();
  press("run1");
  const std::vector<std::string> echoed = lines(console());
  // 21 echoes plus one dialog per emptied box give 33 lines.
  ASSERT_EQ(echoed.size(), 33u);
  // Each of the twelve checks follows the echo of the value it tested.
  const std::string dialog = "<Bad Input: You must enter a numeric value>";
  // The twelve checked values are the four single values, the four rows, spectmin, spectmax, the
  // burst length and gain1; the unchecked play1 echo at 22 pushes gain1's echo to 23 and its
  // dialog to 24.
  for (size_t i : {1u, 3u, 5u, 7u, 9u, 11u, 13u, 15u, 17u, 19u, 21u, 24u}) {
    EXPECT_EQ(echoed[i], dialog) << i;
  }
  EXPECT_EQ(echoed[20], "lenburst = NaN");
  EXPECT_EQ(echoed[22], "play1 = 0");
  EXPECT_EQ(echoed[23], "gain1 = NaN");
  EXPECT_EQ(model()["dialogs"].size(), 12u);
  const std::vector<NumArray>& s = onlyEngineCall();
  // spectmin, spectmax, the burst length and gain1 all arrive as NaN.
  for (size_t position : {0u, 1u, 15u, 16u}) EXPECT_TRUE(std::isnan(s[position].toDouble()));
  for (size_t position : {7u, 8u, 9u, 10u}) {
    // Each row keeps two elements, and both are NaN.
    ASSERT_EQ(s[position].numel(), 2);
    EXPECT_TRUE(std::isnan(s[position].at(1)) && std::isnan(s[position].at(2)));
  }
}

TEST_F(RunTest, HiddenBoxesAreReadAndCheckedLikeVisibleOnes) {
  // Source item 3 hides the burst length box, yet the run still reads it, so "short" gives one
  // dialog and NaN at position 15.
  choose("source1", 3);  // hides the burst length
  ASSERT_FALSE(visible("lenburst"));
  type("lenburst", "short");
  clearConsole();
  press("run1");
  EXPECT_EQ(model()["dialogs"].size(), 1u);
  EXPECT_TRUE(std::isnan(onlyEngineCall()[15].toDouble()));
}

TEST_F(RunTest, ARunChangesNeitherTheRecordNorTheControlsSoASecondRunRepeatsIt) {
  // "x" gives one dialog per run, so two runs leave two dialogs, and the runs produce identical
  // console text and settings because nothing is written back.
  type("thresh1", "x");
  const NumArray before = handles();
  clearConsole();
  press("run1");
  const std::string first = console();
  // Equal display text before and after shows the run left the handles record unchanged.
  EXPECT_EQ(rt::displayText(handles()), rt::displayText(before));
  clearConsole();
  press("run1");
  EXPECT_EQ(console(), first);
  ASSERT_EQ(engineCalls.size(), 2u);
  for (size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(rt::displayText(engineCalls[0][i]), rt::displayText(engineCalls[1][i])) << i;
  }
  EXPECT_EQ(model()["dialogs"].size(), 2u);
}

TEST_F(RunTest, AnEngineErrorIsShownWithoutTheKeyWaitAndTheWindowStaysUsable) {
  engineFails = [] {
    rt::Frame frame("mivast1_pink2002f", "mivast1_pink2002f");
    frame.at(64);
    throw rt::Error("Cannot read the WAV file \"take 3.wav\": no such file.", rt::ErrorKind::File);
  };
  // The 'q' is queued for the key wait; finding it still queued after the run shows the wait is
  // skipped after an error.
  gfx::queueKeyPress('q');
  clearConsole();
  press("run1");
  const std::vector<std::string> echoed = lines(console());
  // 21 echoes, then four lines of error report and the error dialog.
  ASSERT_EQ(echoed.size(), 21u + 5u);
  EXPECT_EQ(std::vector<std::string>(echoed.begin() + 21, echoed.end()),
            (std::vector<std::string>{
                "RuntimeError", "Exception!  File: mivast1_pink2002f, Line: 64",
                "    Cannot read the WAV file \"take 3.wav\": no such file.",
                "Trace: mivast1_pink2002f line 64 < tavrin2/run1_Callback line 1130 < tavrin2 "
                "line 42",
                "<Error: Cannot read the WAV file \"take 3.wav\": no such file.>"}));
  EXPECT_EQ(gfx::queuedKeyPresses(), 1u);

  // Cleared, the engine only records its settings.
  engineFails = nullptr;
  clearConsole();
  choose("Fs", 4);
  // The Fs popup's own event prints only "ans = []", with no echo.
  EXPECT_EQ(console(), "ans = []\n");
  press("run1");
  EXPECT_EQ(engineCalls.size(), 2u);
  // Fs item 4 reaches the second run as 16384, so the window still handles events after the error.
  EXPECT_EQ(engineCalls[1][4].toDouble(), 16384);
  // The second run's key wait took the 'q' left over from the first run.
  EXPECT_EQ(gfx::queuedKeyPresses(), 0u);
}

}  // namespace
}  // namespace panel_test
