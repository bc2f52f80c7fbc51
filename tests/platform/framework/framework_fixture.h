// A small layout ("fwmain.fig") in a scratch folder, and a main function `fwmain` registered in
// the program table whose start-up, output and control handlers record how they were called.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/dispatch.h"
#include "platform/framework/window_framework.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/function_table.h"

namespace fw_test {

using rt::NumArray;

// The layout that SetUp writes as fwmain.fig. The tests expect the controls tagged "2bad" and ""
// to be left out of the handles record, the two "label" texts to share one field, and the axes
// "picture" to become the window's current axes. Only "box" and the first label name a creation
// handler.
inline const char* const kLayout = R"({
 "format": "tavrin2 layout", "version": 1,
 "window": {"tag": "main", "name": "Test", "position": [0, 0, 300, 200],
            "singleInstance": true, "useSystemBackground": true},
 "objects": [
  {"style": "edit", "tag": "box", "string": "12", "createFcn": "onCreate", "callback": "onClick"},
  {"style": "popupmenu", "tag": "choice", "string": ["a", "b"], "value": 1, "callback": "onClick"},
  {"style": "text", "tag": "label", "string": "first", "createFcn": "onCreate"},
  {"style": "text", "tag": "label", "string": "second"},
  {"style": "text", "tag": "2bad"},
  {"style": "frame", "tag": ""},
  {"style": "pushbutton", "tag": "fail", "callback": "failing"},
  {"style": "axes", "tag": "picture", "position": [200, 10, 90, 60]}
 ]
})";

// One call of a recorded handler.
struct Call {
  // The name that record was given, not the declaration's name.
  std::string handler;
  // The invocation's named inputs followed by its extra inputs, so start-up words appear after the
  // window, the event data and the record.
  std::vector<NumArray> inputs;
};

// Shared by every recording handler through recorder(). SetUp and TearDown reset it, so each test
// starts with no calls and no hooks.
struct Recorder {
  std::vector<Call> calls;
  std::function<void(rt::Invocation&)> onOpening;  // runs inside the start-up handler
  std::function<void(rt::Invocation&)> onClick;    // runs inside the onClick handler
};

// A function-local static gives the capture-less lambdas in the const declarations below one
// instance to reach.
inline Recorder& recorder() {
  static Recorder r;
  return r;
}

// The inputs are copied before the extra inputs are appended, so the invocation itself is left as
// it was.
inline void record(std::string_view name, rt::Invocation& c) {
  std::vector<NumArray> inputs = c.inputs;
  inputs.insert(inputs.end(), c.moreInputs.begin(), c.moreInputs.end());
  recorder().calls.push_back({std::string(name), inputs});
}

inline const rt::Declaration kOpening{"fwmain/opening",
                                      "fwmain",
                                      -4,
                                      0,
                                      10,
                                      {"hObject", "eventdata", "handles"},
                                      {},
                                      [](rt::Invocation& c) {
                                        // The call is recorded before the hook runs, so a hook
                                        // that throws still leaves the call recorded.
                                        record("opening", c);
                                        if (recorder().onOpening) recorder().onOpening(c);
                                      }};
inline const rt::Declaration kOutput{"fwmain/output",
                                     "fwmain",
                                     3,
                                     -1,
                                     20,
                                     {"hObject", "eventdata", "handles"},
                                     {},
                                     [](rt::Invocation& c) {
                                       record("output", c);
                                       // Hands back its first input, the window handle, as the
                                       // only result; open() reads that as result 0.
                                       c.moreResults = {c.input(0)};
                                     }};
inline const rt::Declaration kOnCreate{"fwmain/onCreate",
                                       "fwmain",
                                       3,
                                       0,
                                       30,
                                       {"hObject", "eventdata", "handles"},
                                       {},
                                       [](rt::Invocation& c) { record("onCreate", c); }};
inline const rt::Declaration kOnClick{"fwmain/onClick",
                                      "fwmain",
                                      3,
                                      0,
                                      40,
                                      {"hObject", "eventdata", "handles"},
                                      {},
                                      [](rt::Invocation& c) {
                                        record("onClick", c);
                                        if (recorder().onClick) recorder().onClick(c);
                                      }};
inline const rt::Declaration kFailing{"fwmain/failing",
                                      "fwmain",
                                      3,
                                      0,
                                      50,
                                      {"hObject", "eventdata", "handles"},
                                      {},
                                      [](rt::Invocation& c) {
                                        rt::Frame frame("fwmain", "fwmain/failing");
                                        frame.at(52);
                                        // The call is recorded before the throw, so tests can
                                        // still see that this handler ran.
                                        record("failing", c);
                                        throw rt::Error("The band is empty.");
                                      }};

// Maps the callback names used in the layout to their declarations. The same table is passed to
// the main function's frame and to its row in the program table.
inline const rt::LocalTable& locals() {
  static const rt::LocalTable table{{{"onCreate", &kOnCreate, 3, 0, nullptr},
                                     {"onClick", &kOnClick, 3, 0, nullptr},
                                     {"failing", &kFailing, 3, 0, nullptr}}};
  return table;
}

// The main function: the panel's pattern with the recording handlers.
inline const rt::Declaration kMain{
    "fwmain", "fwmain", -1, -1, 0, {}, {}, [](rt::Invocation& c) {
      rt::Frame frame("fwmain", "fwmain", &locals());
      // Builds the record handed to fw::windowFramework; its fields name the window, the singleton
      // flag and the start-up and output handlers.
      NumArray state = NumArray::record();
      state.setField("gui_Name", NumArray::text("fwmain"));
      state.setField("gui_Singleton", NumArray::scalar(1));
      state.setField("gui_OpeningFcn", rt::functionValueOf(kOpening));
      state.setField("gui_OutputFcn", rt::functionValueOf(kOutput));
      state.setField("gui_LayoutFcn", NumArray());
      state.setField("gui_Callback", NumArray());
      // Any text first word becomes gui_Callback, even a property name such as "Name". The tests
      // show that such calls still open the window, so this field alone does not make the call a
      // dispatch.
      if (!c.moreInputs.empty() && c.moreInputs[0].isText()) {
        state.setField("gui_Callback", rt::makeFunctionValue(c.moreInputs[0].toUtf8()));
      }
      // The framework's results become fwmain's results, limited by the number of results the
      // caller asked for.
      c.moreResults = fw::windowFramework(state, c.moreInputs, c.resultCount);
    }};

class FrameworkTest : public ::testing::Test {
 protected:
  // The model and the recorder are reset first, so nothing from an earlier test leaks into the
  // handles, the windows or the recorded calls.
  void SetUp() override {
    gfx::resetModel();
    recorder() = {};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder name carries the test name and the process id, so different tests and different
    // processes each get their own folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("tavrin-fw-" + std::string(test->name()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    previousFolder_ = std::filesystem::current_path();
    // Working inside the folder lets the layout be written, found and removed under the plain name
    // "fwmain.fig".
    std::filesystem::current_path(folder_);
    writeLayout(kLayout);
    // The program table is saved and then extended with the fwmain row, so
    // rt::callFunction("fwmain") reaches kMain. TearDown puts the saved table back.
    previousTable_ = rt::programTable();
    std::vector<rt::FunctionRow> rows = previousTable_;
    rows.push_back({"fwmain", &kMain, -1, -1, &locals()});
    rt::setProgramTable(rows);
  }
  // The working folder is changed back before remove_all, so the folder is not deleted while it is
  // the current one. The error_code keeps a failed removal from throwing.
  void TearDown() override {
    rt::setProgramTable(previousTable_);
    gfx::resetModel();
    recorder() = {};
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static void writeLayout(const std::string& text, const std::string& name = "fwmain.fig") {
    // The temporary stream writes and closes at the end of the statement, relative to the current
    // folder.
    std::ofstream(name) << text;
  }

  // fwmain(words...) with one result: the window's handle.
  static gfx::Handle open(std::vector<NumArray> words = {}) {
    // Asks for exactly one result and reads result 0, the handle the output handler returned.
    return rt::callFunction("fwmain", 1, std::move(words)).at(0).toDouble();
  }

  static std::vector<std::string> handlerNames() {
    std::vector<std::string> names;
    for (const Call& c : recorder().calls) names.push_back(c.handler);
    return names;
  }

  // Returns the first descendant carrying the tag, so for the shared "label" tag it is the first
  // label. When none is found it records a non-fatal failure and returns -1.
  static gfx::Handle tagged(gfx::Handle window, std::string_view tag) {
    for (gfx::Handle h : gfx::descendants(window)) {
      if (gfx::findObject(h)->tag == tag) return h;
    }
    ADD_FAILURE() << "no object tagged " << tag;
    return -1;
  }

 private:
  std::filesystem::path folder_, previousFolder_;
  std::vector<rt::FunctionRow> previousTable_;
};

}  // namespace fw_test
