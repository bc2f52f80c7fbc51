/*
 * Builds the gui_State record that describes the panel to the window framework: its name, the
 * singleton flag and the start-up and output handlers. It then passes that record to the framework
 * along with every input. When the first input is text, it becomes gui_Callback, so the framework
 * runs that handler instead of opening the window.
 */
#include "panel/tavrin2.h"

#include "platform/framework/window_framework.h"
#include "platform/runtime/frame.h"

namespace panel {
namespace {

using rt::NumArray;

void tavrin2Body(rt::Invocation& call) {
  // Function values made while this frame stands bind to the panel's local functions.
  rt::Frame frame(kModule, "tavrin2", &localTable());
  const std::vector<NumArray>& inputs = call.moreInputs;

  frame.at(28);
  const NumArray gui_Singleton = NumArray::scalar(1);
  frame.at(29);
  NumArray gui_State = NumArray::record();
  gui_State.setField("gui_Name", NumArray::text("tavrin2"));
  gui_State.setField("gui_Singleton", gui_Singleton);
  gui_State.setField("gui_OpeningFcn", rt::functionValueOf(openingFcnDeclaration));
  gui_State.setField("gui_OutputFcn", rt::functionValueOf(outputFcnDeclaration));
  gui_State.setField("gui_LayoutFcn", NumArray());
  gui_State.setField("gui_Callback", NumArray());

  frame.at(35);
  // Example: in tavrin2("run1_Callback", h, [], handles), the first input is text.
  if (!inputs.empty() && inputs.front().isText()) {
    frame.at(36);
    gui_State.setField("gui_Callback", rt::makeFunctionValue(inputs.front().toUtf8()));
  }

  frame.at(39);
  // Results are collected only when the caller asks for them. Otherwise the framework gets a count
  // of 0 and anything it returns is dropped.
  if (call.resultCount > 0) {
    frame.at(40);
    call.moreResults = fw::windowFramework(gui_State, inputs, call.resultCount);
  } else {
    frame.at(42);
    fw::windowFramework(gui_State, inputs, 0);
  }
}

}  // namespace

const rt::Declaration tavrin2Declaration{"tavrin2", kModule, -1, -1, 0, {}, {}, tavrin2Body};

}  // namespace panel
