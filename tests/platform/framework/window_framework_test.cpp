// Opening, reusing and showing a layout window; the handles record; start-up words; dispatch.
#include <nlohmann/json.hpp>

#include "framework_fixture.h"
#include "platform/framework/handles_record.h"
#include "platform/graphics/describe.h"
#include "platform/runtime/error.h"

namespace fw_test {
namespace {

using json = nlohmann::json;

// Returns what() of any std::exception, or "" when nothing is thrown. Unlike refusal it records no
// failure when the call succeeds.
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

bool visible(gfx::Handle h) { return gfx::getProperty(h, "Visible").textEquals("on"); }

TEST_F(FrameworkTest, OpensTheLayoutRunningEachCreationHandlerAsItsControlIsMade) {
  const gfx::Handle window = open();

  // The creation handlers run while their controls are made, in layout order (the box, then the
  // first label), before the start-up handler and then the output handler.
  ASSERT_EQ(handlerNames(),
            (std::vector<std::string>{"onCreate", "onCreate", "opening", "output"}));
  const Call& first = recorder().calls[0];
  ASSERT_EQ(first.inputs.size(), 3u);
  EXPECT_EQ(first.inputs[0].toDouble(), tagged(window, "box"));
  EXPECT_TRUE(first.inputs[1].isEmpty());
  // Descendants come in layout order: box at 0, choice at 1, the first label at 2.
  EXPECT_EQ(recorder().calls[1].inputs[0].toDouble(), gfx::descendants(window)[2]);  // first label

  EXPECT_GT(window, 0);
  EXPECT_LT(window, 1);
  EXPECT_TRUE(visible(window));
  EXPECT_EQ(gfx::getProperty(window, "Name").toUtf8(), "Test");
  // With "useSystemBackground" the window takes the root's default control background colour.
  EXPECT_EQ(gfx::getProperty(window, "Color").realData(),
            gfx::getProperty(gfx::kRootHandle, "defaultUicontrolBackgroundColor").realData());
  const gfx::Handle popup = tagged(window, "choice");
  // The layout's "popupmenu" style reads back as "popup".
  EXPECT_EQ(gfx::getProperty(popup, "Style").toUtf8(), "popup");
  EXPECT_EQ(gfx::getProperty(popup, "String").cells().size(), 2u);
  EXPECT_EQ(gfx::getProperty(popup, "Callback").toUtf8(), "onClick");
  // The layout's axes is the window's current axes, for the start-up handler's picture.
  EXPECT_EQ(gfx::getProperty(window, "CurrentAxes").toDouble(), tagged(window, "picture"));
}

TEST_F(FrameworkTest, TheRecordHasOneFieldPerValidTagAndRowsForSharedTags) {
  const gfx::Handle window = open();
  const NumArray handles = fw::fetchHandles(window);
  // The window's tag comes first, then the objects in layout order. "2bad" and the empty tag have
  // no field.
  EXPECT_EQ(handles.fieldNames(),
            (std::vector<std::string>{"main", "box", "choice", "label", "fail", "picture"}));
  EXPECT_EQ(handles.field("main").toDouble(), window);
  const std::vector<gfx::Handle> children = gfx::descendants(window);
  // The shared tag holds a row of both label handles, in order.
  EXPECT_EQ(handles.field("label").realData(), (std::vector<double>{children[2], children[3]}));

  // The start-up handler got that record, then the words; the output handler the same record.
  const Call& opening = recorder().calls[2];
  ASSERT_EQ(opening.inputs.size(), 3u);
  EXPECT_EQ(opening.inputs[0].toDouble(), window);
  EXPECT_EQ(opening.inputs[2].fieldNames(), handles.fieldNames());
  EXPECT_EQ(recorder().calls[3].inputs[2].fieldNames(), handles.fieldNames());
}

TEST_F(FrameworkTest, StoringGivesBackTheEmptyValueAndReplacesTheRecord) {
  const gfx::Handle window = open();
  const gfx::Handle box = tagged(window, "box");
  NumArray record = fw::fetchHandles(box);
  record.setField("Fs_", NumArray::scalar(16384));
  const NumArray stored = fw::storeHandles(box, record);
  // Storing returns a 0-by-0 numeric value.
  EXPECT_TRUE(stored.isNumeric() && stored.rows() == 0 && stored.cols() == 0);
  // The record stored through a child is the one the window gives back.
  EXPECT_EQ(fw::fetchHandles(window).field("Fs_").toDouble(), 16384);
  EXPECT_TRUE(fw::isValidFieldName("Fs_"));
  for (const char* bad : {"", "2bad", "_x", "a b", "a-b"}) EXPECT_FALSE(fw::isValidFieldName(bad));
  // A name of 64 characters is refused.
  EXPECT_FALSE(fw::isValidFieldName(std::string(64, 'a')));
}

TEST_F(FrameworkTest, StartUpWordsKeepTheWindowHiddenOrShowIt) {
  struct Case {
    std::vector<const char*> words;
    bool shown;
  } cases[] = {
      {{}, true},
      {{"visible", "off"}, false},
      {{"VISIBLE", "OFF"}, false},
      {{"Vis", "off"}, false},
      {{"visible", "of"}, false},
      {{"visible", "offline"}, false},
      {{"visible", "o"}, true},  // too short for the scan, then refused as a property write
      {{"visible", "off", "visible", "on"}, true},
      // The later pair wins although its value is refused as a property write.
      {{"visible", "on", "visible", "OF"}, false},
      {{"visible", "on", "Visible", "offline"}, false},
      {{"visible", "off", "visible"}, false},
      {{"visible"}, true},
  };
  for (const Case& c : cases) {
    // The model is reset for each case because the layout asks for a single instance: otherwise
    // the window from the previous case would be reused. The recorder is not reset, so the checks
    // below read the last calls.
    gfx::resetModel();
    std::vector<NumArray> words;
    for (const char* w : c.words) words.push_back(NumArray::text(w));
    // wordsKeepHidden must agree with what opening the window shows.
    EXPECT_EQ(fw::wordsKeepHidden(words), !c.shown) << testing::PrintToString(c.words);
    const gfx::Handle window = open(words);
    EXPECT_EQ(visible(window), c.shown) << testing::PrintToString(c.words);
    // The start-up handler gets every word after the window, the event data and the record.
    EXPECT_EQ(recorder().calls.back().handler, "output");
    const Call& opening = recorder().calls[recorder().calls.size() - 2];
    // Three named inputs plus every word.
    EXPECT_EQ(opening.inputs.size(), 3 + c.words.size());
  }
}

TEST_F(FrameworkTest, WordsAreAppliedInPairsUntilALoneWordOrARefusedPair) {
  // "Name" and "Color" are applied as pairs; the lone trailing "Name" stops the pass.
  gfx::Handle window =
      open({NumArray::text("Name"), NumArray::text("Panel"), NumArray::text("Color"),
            NumArray::text("red"), NumArray::text("Name")});
  EXPECT_EQ(gfx::getProperty(window, "Name").toUtf8(), "Panel");
  EXPECT_EQ(gfx::getProperty(window, "Color").realData(), (std::vector<double>{1, 0, 0}));

  gfx::resetModel();
  // "Colour" is refused, so the later "Name" pair is never applied and the layout's name stays.
  window = open({NumArray::text("Colour"), NumArray::text("red"), NumArray::text("Name"),
                 NumArray::text("Panel")});
  EXPECT_EQ(gfx::getProperty(window, "Name").toUtf8(), "Test");

  // A number instead of a graphics handle as the second input: a create call whose first pair
  // is refused.
  gfx::resetModel();
  // 12345.5 is not a graphics handle, so this is a create call. The window still opens, shown, and
  // the output handler runs.
  window =
      open({NumArray::text("onClick"), NumArray::scalar(12345.5), NumArray(), NumArray::record()});
  EXPECT_TRUE(visible(window));
  EXPECT_EQ(handlerNames().back(), "output");
}

// A call is a dispatch when it has at least four inputs, the first is text and the second is a
// live graphics handle. A fifth input still counts.
TEST_F(FrameworkTest, TheDispatchConditionNeedsFourInputsATextAndAGraphicsHandle) {
  const gfx::Handle window = open();
  const NumArray name = NumArray::text("onClick"), control = NumArray::scalar(window);
  struct Case {
    std::vector<NumArray> inputs;
    bool event;
  } cases[] = {
      {{name, control, NumArray(), NumArray()}, true},
      {{name, control, NumArray(), NumArray(), NumArray()}, true},
      {{name, control, NumArray()}, false},
      {{NumArray::scalar(1), control, NumArray(), NumArray()}, false},
      {{name, NumArray::scalar(12345.5), NumArray(), NumArray()}, false},
      {{name, NumArray::text("x"), NumArray(), NumArray()}, false},
      {{}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(fw::isEventCallback(cases[i].inputs), cases[i].event) << "case " << i;
  }
}

TEST_F(FrameworkTest, AnEventCallbackRunsTheNamedHandlerWithTheInputsAfterTheName) {
  const gfx::Handle window = open();
  // The calls made while opening are dropped so that only the dispatch is counted.
  recorder().calls.clear();
  const gfx::Handle box = tagged(window, "box");
  const NumArray record = fw::fetchHandles(window);
  // The handler receives the inputs after the name: the control, the empty event data and the
  // record.
  rt::callFunction("fwmain", 0,
                   {NumArray::text("onClick"), NumArray::scalar(box), NumArray(), record});
  ASSERT_EQ(handlerNames(), std::vector<std::string>{"onClick"});
  EXPECT_EQ(recorder().calls[0].inputs[0].toDouble(), box);
  // A fourth input after the record fails in the handler's entry.
  EXPECT_EQ(errorOf([&] {
              rt::callFunction("fwmain", 0,
                               {NumArray::text("onClick"), NumArray::scalar(box), NumArray(),
                                record, NumArray()});
            }),
            "Run-time Error: File: fwmain/onClick Line: 40 Column: 1 The function "
            "\"fwmain/onClick\" was called with more than the declared number of inputs (3).");
  // A name that names no handler fails only when it is called.
  EXPECT_NE(errorOf([&] {
              rt::callFunction(
                  "fwmain", 0,
                  {NumArray::text("noSuchHandler"), NumArray::scalar(box), NumArray(), record});
            }).find("noSuchHandler"),
            std::string::npos);
}

TEST_F(FrameworkTest, AControlActivationCallsItsHandlerWithTheStoredRecord) {
  const gfx::Handle window = open();
  const gfx::Handle popup = tagged(window, "choice");
  // The record is changed and stored before activation, to show that the handler receives the
  // stored record and not the one made at opening.
  NumArray record = fw::fetchHandles(window);
  record.setField("linlog_", NumArray::text("Log"));
  fw::storeHandles(window, record);
  recorder().calls.clear();

  gfx::setProperty(popup, "Value", 2);
  gfx::activateControl(popup);
  ASSERT_EQ(handlerNames(), std::vector<std::string>{"onClick"});
  const Call& click = recorder().calls[0];
  EXPECT_EQ(click.inputs[0].toDouble(), popup);
  EXPECT_TRUE(click.inputs[1].isEmpty());
  EXPECT_EQ(click.inputs[2].field("linlog_").toUtf8(), "Log");

  // Handlers run one at a time: an activation while one runs is dropped, not queued.
  recorder().onClick = [&](rt::Invocation&) {
    EXPECT_TRUE(fw::handlerRunning());
    gfx::activateControl(popup);
  };
  gfx::activateControl(popup);
  EXPECT_EQ(recorder().calls.size(), 2u);
  EXPECT_FALSE(fw::handlerRunning());
}

TEST_F(FrameworkTest, AnErrorInAHandlerIsReportedAndShownAndTheWindowStaysUsable) {
  const gfx::Handle window = open();
  recorder().calls.clear();
  // Captures what the error report writes to the console.
  rt::ConsoleCapture console;
  gfx::activateControl(tagged(window, "fail"));
  EXPECT_EQ(console.text(),
            "RuntimeError\nException!  File: fwmain, Line: 52\n    The band is empty.\n"
            "Trace: fwmain/failing line 52 < fwmain line 0\n");
  // The model description lists exactly one error dialog, carrying the thrown message.
  const json dialogs = json::parse(gfx::describeModel())["dialogs"];
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["kind"], "error");
  EXPECT_EQ(dialogs[0]["message"], "The band is empty.");

  // A later activation still reaches its handler, so the failure left the window working.
  gfx::activateControl(tagged(window, "box"));
  EXPECT_EQ(handlerNames(), (std::vector<std::string>{"failing", "onClick"}));
}

TEST_F(FrameworkTest, ASecondCreateCallReusesTheWindowOnScreenAndKeepsItsRecord) {
  const gfx::Handle window = open();
  NumArray record = fw::fetchHandles(window);
  record.setField("Fs_", NumArray::scalar(48000));
  fw::storeHandles(window, record);
  recorder().calls.clear();

  // The same handle comes back from the second create call.
  EXPECT_EQ(open(), window);
  // No creation handler ran again; the start-up handler got the record as it was stored.
  ASSERT_EQ(handlerNames(), (std::vector<std::string>{"opening", "output"}));
  EXPECT_EQ(recorder().calls[0].inputs[2].field("Fs_").toDouble(), 48000);
  // Only one window exists after the second call.
  EXPECT_EQ(json::parse(gfx::describeModel())["windows"].size(), 1u);
}

TEST_F(FrameworkTest, AWindowLeftInitialisingByAFailedStartUpIsMadeAgain) {
  // The start-up hook throws, and open passes the error on unchanged.
  recorder().onOpening = [](rt::Invocation&) { throw rt::Error("no logo"); };
  EXPECT_EQ(errorOf([] { open(); }), "no logo");
  // The failed window is the root's first child and stays hidden.
  const gfx::Handle failed = gfx::rootObject().children.at(0);
  EXPECT_FALSE(visible(failed));

  // With the hook cleared, opening makes a new window and deletes the hidden one.
  recorder().onOpening = nullptr;
  const gfx::Handle window = open();
  EXPECT_NE(window, failed);
  EXPECT_FALSE(gfx::isHandle(failed));
  EXPECT_TRUE(visible(window));

  // A start-up that failed leaves its window hidden until the main routine shows it.
  recorder().onOpening = [](rt::Invocation&) { throw rt::Error("no logo"); };
  // The model is reset so the next failed window is again the root's first child. The hook is set
  // again, so this open fails too.
  gfx::resetModel();
  errorOf([] { open(); });
  const gfx::Handle hidden = gfx::rootObject().children.at(0);
  // Shows the window the failed start-up left hidden.
  fw::showHiddenLayoutWindows();
  EXPECT_TRUE(visible(hidden));
}

TEST_F(FrameworkTest, TheLayoutFileIsTheMainFunctionsNameWithFig) {
  // ".fig" is added to a name without it, a name ending in ".fig" is kept, and any other extension
  // is refused.
  EXPECT_EQ(fw::layoutFileName("tavrin2"), "tavrin2.fig");
  EXPECT_EQ(fw::layoutFileName("panel.fig"), "panel.fig");
  EXPECT_EQ(errorOf([] { fw::layoutFileName("panel.json"); }), "Argument must be a .fig file");
  // Removing the layout makes the next open fail with a message that names the missing file.
  std::filesystem::remove("fwmain.fig");
  const std::string missing = errorOf([] { open(); });
  EXPECT_NE(missing.find("Cannot open the layout file \"fwmain.fig\""), std::string::npos)
      << missing;
}

}  // namespace
}  // namespace fw_test
