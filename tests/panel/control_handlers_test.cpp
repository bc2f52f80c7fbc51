// The popups keep their settings, the source popup and the check boxes show and hide controls,
// thirteen creation handlers colour their control, and dispatch checks its counts.
#include "control_tags.h"
#include "panel_fixture.h"
#include "platform/runtime/error.h"

namespace panel_test {
namespace {

// Each case chooses one popup item, then checks three things: the popup's field in the handles
// record holds the mapped value, the console shows only the empty echo, and the other three popup
// fields display as they did before the choice.
TEST_F(PanelTest, EachPopupItemStoresItsSettingAndEchoesAnEmptyAns) {
  start();
  struct Case {
    const char* tag;
    double item;
    const char* field;
    NumArray stored;
  } cases[] = {
      {"Fs", 1, "Fs_", NumArray::scalar(1024)},
      {"Fs", 2, "Fs_", NumArray::scalar(2048)},
      {"Fs", 3, "Fs_", NumArray::scalar(4096)},
      {"Fs", 4, "Fs_", NumArray::scalar(16384)},
      {"Fs", 5, "Fs_", NumArray::scalar(32768)},
      {"Fs", 6, "Fs_", NumArray::scalar(44100)},
      {"Fs", 7, "Fs_", NumArray::scalar(48000)},
      {"verbosity", 2, "verbosity_", NumArray::text("High")},
      {"verbosity", 1, "verbosity_", NumArray::text("Low")},
      {"linlog", 2, "linlog_", NumArray::text("Log")},
      {"linlog", 1, "linlog_", NumArray::text("Lin")},
      {"source1", 1, "source1_", NumArray::text("Pink noise bursts")},
      {"source1", 2, "source1_", NumArray::text("User wave file")},
      {"source1", 3, "source1_", NumArray::text("Drum solo")},
      {"source1", 4, "source1_", NumArray::text("Bass solo")},
      {"source1", 5, "source1_", NumArray::text("Haldor - One")},
      {"source1", 6, "source1_", NumArray::text("Oskar Vennel")},
  };
  for (const Case& c : cases) {
    // The record is read before and after each choice so that the other popups' fields can be
    // compared.
    const NumArray before = handles();
    clearConsole();
    choose(c.tag, c.item);
    const NumArray after = handles();
    EXPECT_EQ(console(), "ans = []\n") << c.tag << " " << c.item;
    const NumArray& stored = after.field(c.field);
    // A stored setting is either text or a number, so it is compared as a UTF-8 string or as a
    // double to match the expected value.
    if (c.stored.isText()) {
      EXPECT_EQ(stored.toUtf8(), c.stored.toUtf8()) << c.tag << " " << c.item;
    } else {
      EXPECT_EQ(stored.toDouble(), c.stored.toDouble()) << c.tag << " " << c.item;
    }
    // Only the popup's own field changes.
    for (const char* other : {"Fs_", "verbosity_", "linlog_", "source1_"}) {
      // The string_view compares characters, so the popup's own field is skipped by name rather
      // than by pointer.
      if (std::string_view(other) == c.field) continue;
      EXPECT_EQ(rt::displayText(after.field(other)), rt::displayText(before.field(other)));
    }
  }
}

// Item 8 lies past the seven rates listed above, so Fs_ keeps the 16384 set by item 4 while the
// handler still echoes "ans = []".
TEST_F(PanelTest, APopupValueWithoutAnItemChangesNothingButStillStoresAndEchoes) {
  start();
  choose("Fs", 4);
  clearConsole();
  choose("Fs", 8);
  EXPECT_EQ(handles().field("Fs_").toDouble(), 16384);
  EXPECT_EQ(console(), "ans = []\n");
  // An event on a control whose handler is empty changes nothing and echoes nothing.
  clearConsole();
  // Typing into the numeric box f01 runs an empty handler, so the console stays empty and Fs_ is
  // untouched.
  type("f01", "750");
  EXPECT_EQ(console(), "");
  EXPECT_EQ(handles().field("Fs_").toDouble(), 16384);
}

TEST_F(PanelTest, TheSourcePopupShowsAndHidesTheControlsOfEachSource) {
  start();
  // Each item is chosen with its controls all shown and again all hidden, so that every "on" and
  // every "off" changes what was there, and "-" (left as it was) keeps both states.
  const char* tags[] = {"user_input", "pathout", "lenburst", "lenbursttext"};
  struct Case {
    int item;
    // "on" and "off" are the expected visibility after the choice; "-" means the control must keep
    // whatever state it was given before.
    const char* writes[4];  // in the order of `tags`
  } cases[] = {
      {1, {"off", "off", "on", "on"}}, {2, {"on", "-", "off", "off"}},
      {3, {"off", "-", "off", "off"}}, {4, {"off", "-", "off", "off"}},
      {5, {"off", "-", "off", "off"}}, {6, {"off", "-", "off", "off"}},
  };
  for (const Case& c : cases) {
    // Running each item from both states separates written states from kept ones: for item 2,
    // pathout must stay shown when shown and stay hidden when hidden.
    for (bool before : {true, false}) {
      for (const char* tag : tags) setVisible(tag, before);
      choose("source1", c.item);
      for (int i = 0; i < 4; ++i) {
        const std::string_view write = c.writes[i];
        EXPECT_EQ(visible(tags[i]), write == "-" ? before : write == "on")
            << "item " << c.item << ", " << tags[i] << " " << (before ? "shown" : "hidden")
            << " before";
      }
    }
  }
}

// Choosing 2 hides the controls just as 0 does; only a value of exactly 1 shows them.
TEST_F(PanelTest, TheCheckBoxesShowTheirControlsOnlyForAValueOfExactlyOne) {
  start();
  choose("play1", 1);
  EXPECT_TRUE(visible("gain1"));
  EXPECT_TRUE(visible("playbackgaintxt"));
  choose("play1", 2);
  EXPECT_FALSE(visible("gain1"));
  EXPECT_FALSE(visible("playbackgaintxt"));

  choose("save1", 1);
  EXPECT_TRUE(visible("pathout"));
  // Source 1 hides pathout even though save1 is still 1; toggling save1 to 0 and back to 1 shows
  // it again.
  choose("source1", 1);  // the pink-noise source hides the folder whatever the box says
  EXPECT_FALSE(visible("pathout"));
  choose("save1", 0);
  choose("save1", 1);
  EXPECT_TRUE(visible("pathout"));
  clearConsole();
  choose("save1", 0);
  EXPECT_FALSE(visible("pathout"));
  // An empty console after the check box event shows that no setting was stored or echoed.
  EXPECT_EQ(console(), "");  // the check boxes store nothing
}

TEST_F(PanelTest, TheCheckBoxesShowOrHideTheirControlsWhateverTheyShowedBefore) {
  start();
  struct Case {
    const char* box;
    std::vector<const char*> controls;
  } cases[] = {{"play1", {"playbackgaintxt", "gain1"}}, {"save1", {"pathout"}}};
  for (const Case& c : cases) {
    // The value 2.0 is included because the expectation is value == 1, so any other nonzero value
    // must hide the controls too.
    for (double value : {1.0, 0.0, 2.0}) {
      for (bool before : {true, false}) {
        for (const char* tag : c.controls) setVisible(tag, before);
        choose(c.box, value);
        for (const char* tag : c.controls) {
          EXPECT_EQ(visible(tag), value == 1) << c.box << " " << value << ", " << tag << " "
                                              << (before ? "shown" : "hidden") << " before";
        }
      }
    }
  }
}

// The root's default control background is set to a distinctive colour, then each control's
// creation handler is called through dispatch, and the tags whose background now equals that
// colour are collected.
TEST_F(PanelTest, ThirteenCreationHandlersCopyTheRootsControlBackground) {
  start();
  const NumArray record = handles();
  const NumArray colour = NumArray::row({0.25, 0.5, 0.75});
  gfx::setProperty(gfx::kRootHandle, "defaultUicontrolBackgroundColor", colour);
  std::vector<std::string> coloured;
  // The collected tags follow the record's field order, and that order is what the expected list
  // checks; handles that are not controls are skipped.
  for (const std::string& tag : record.fieldNames()) {
    const gfx::Object* object = gfx::findObject(record.field(tag).toDouble());
    if (object == nullptr || object->kind != gfx::ObjectKind::Control) continue;
    // Dispatch receives the handler name, the object's handle, an empty event argument and the
    // handles record.
    rt::callFunction(
        "tavrin2", 0,
        {NumArray::text(tag + "_CreateFcn"), NumArray::scalar(object->handle), NumArray(), record});
    if (gfx::getProperty(object->handle, "BackgroundColor").realData() == colour.realData()) {
      coloured.push_back(tag);
    }
  }
  EXPECT_EQ(coloured, (std::vector<std::string>{"f01", "q1", "peak_dip1", "thresh1", "q2", "f02",
                                                "peak_dip2", "thresh2", "spectmin", "spectmax",
                                                "verbosity", "linlog", "Fs"}));
}

// Returns the message of an rt::Error raised by dispatch, or an empty string when the call
// completes; exceptions of other types are not caught.
std::string dispatchError(const std::vector<NumArray>& inputs, int results) {
  try {
    rt::callFunction("tavrin2", results, inputs);
  } catch (const rt::Error& e) {
    return e.message();
  }
  return "";
}

// Five inputs are one more than the three each handler declares after its name, so every handler
// fails its count check. The message must name the handler's header line from kControlTags:
// createLine for creation handlers, eventLine for callbacks.
TEST_F(PanelTest, EveryHandlerNamesItsHeaderLineInItsCountCheck) {
  start();
  for (const ControlTag& c : kControlTags) {
    for (const auto& [suffix, line] :
         {std::pair{"_CreateFcn", c.createLine}, std::pair{"_Callback", c.eventLine}}) {
      const std::string name = "tavrin2/" + c.tag + suffix;
      EXPECT_EQ(dispatchError({NumArray::text(c.tag + suffix), NumArray::scalar(control(c.tag)),
                               NumArray(), handles(), NumArray()},
                              0),
                "Run-time Error: File: " + name + " Line: " + std::to_string(line) +
                    " Column: 1 The function \"" + name +
                    "\" was called with more than the declared number of inputs (3).");
    }
  }
  // The engine records no calls, because every failing call stops at its count check.
  EXPECT_TRUE(engineCalls.empty());
}

TEST_F(PanelTest, DispatchRunsTheNamedHandlerThroughItsCountChecks) {
  start();
  const NumArray run = NumArray::scalar(control("run1"));
  const NumArray frame = NumArray::scalar(control("frame3"));
  EXPECT_EQ(
      dispatchError({NumArray::text("run1_Callback"), run, NumArray(), handles(), NumArray()}, 0),
      "Run-time Error: File: tavrin2/run1_Callback Line: 1030 Column: 1 The function "
      "\"tavrin2/run1_Callback\" was called with more than the declared number of inputs "
      "(3).");
  // Asking for one result fails frame3_Callback's output check, since it declares no outputs.
  EXPECT_EQ(dispatchError({NumArray::text("frame3_Callback"), frame, NumArray(), handles()}, 1),
            "Run-time Error: File: tavrin2/frame3_Callback Line: 125 Column: 1 The function "
            "\"tavrin2/frame3_Callback\" was called with more than the declared number of outputs "
            "(0).");
  // An empty handler called with fewer inputs simply returns; the run handler needs `handles`.
  const rt::LocalTable& locals = *rt::findProgramFunction("tavrin2")->locals;
  // callEntry calls the local function directly, without dispatch, and passes only one input; an
  // empty handler accepts fewer inputs than it declares.
  EXPECT_NO_THROW(rt::callEntry(*locals.find("frame3_Callback")->entry, 0, {frame}));
  try {
    rt::callEntry(*locals.find("run1_Callback")->entry, 0, {run, NumArray()});
    ADD_FAILURE() << "ran without handles";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
    EXPECT_NE(e.message().find("\"handles\""), std::string::npos) << e.message();
    EXPECT_EQ(e.frames().at(0).function, "tavrin2/run1_Callback");
    EXPECT_EQ(e.frames().at(0).line, 1037);
  }
  EXPECT_TRUE(engineCalls.empty());
}

}  // namespace
}  // namespace panel_test
