/*
 * Routes a control's activation to its handler and keeps handlers from overlapping.
 * dispatchControlCallback, the graphics model's hook, returns at once while a handler runs, sets
 * the file-wide flag through a scoped guard, and reads the control's "Callback". A function value
 * is called directly; a text goes through callHandler, which calls the main function named on the
 * control's window, or the handler itself when none is named. Any exception is caught and passed
 * to showHandlerError, which writes the report to the console and then tries a dialog.
 */
#include "platform/framework/dispatch.h"

#include <string>

#include "platform/framework/handles_record.h"
#include "platform/framework/window_marks.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"

namespace fw {
namespace {

// Set only by RunningScope; while true, dispatchControlCallback drops each new activation rather
// than queuing it.
bool running = false;

class RunningScope {
 public:
  RunningScope() { running = true; }
  // Clearing in the destructor means a handler that throws still frees the dispatch for later
  // activations.
  ~RunningScope() { running = false; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
};

// Empty when the object has no window or the window's main-function mark is not text; callHandler
// then calls the handler by its own name.
std::string mainFunctionOf(gfx::Handle object) {
  const auto window = gfx::windowOf(object);
  if (!window) return {};
  const rt::NumArray name = gfx::applicationData(*window, marks::kMainFunction);
  return name.isText() ? name.toUtf8() : std::string();
}

void runCallback(gfx::Handle control) {
  const rt::NumArray callback = gfx::getProperty(control, "Callback");
  if (callback.isFunction()) {
    rt::callFunctionValue(callback, 0, {rt::NumArray::scalar(control), rt::NumArray()});
  } else if (callback.isText() && !callback.isEmpty()) {
    callHandler(control, callback.toUtf8());
  }
}

}  // namespace

void installCallbackDispatch() { gfx::setControlActivatedHook(dispatchControlCallback); }

void removeCallbackDispatch() { gfx::setControlActivatedHook(nullptr); }

bool handlerRunning() { return running; }

void callHandler(gfx::Handle object, std::string_view handler) {
  const std::string mainFunction = mainFunctionOf(object);
  const rt::NumArray name = rt::NumArray::text(handler);
  const rt::NumArray self = rt::NumArray::scalar(object);
  if (mainFunction.empty()) {
    // A control outside a layout window: its callback names a program function itself.
    rt::callFunction(handler, 0, {self, rt::NumArray()});
    return;
  }
  rt::callFunction(mainFunction, 0, {name, self, rt::NumArray(), fetchHandles(object)});
}

void dispatchControlCallback(gfx::Handle control) {
  if (running) return;
  RunningScope scope;
  try {
    runCallback(control);
  } catch (const std::exception& error) {
    showHandlerError(error);
  } catch (...) {
    showHandlerError(rt::Error("A handler failed with an error that has no message."));
  }
}

void showHandlerError(const std::exception& error) {
  // A refused allocation that no entry turned into the run's error yet.
  if (const auto* refused = dynamic_cast<const std::bad_alloc*>(&error)) {
    showHandlerError(rt::outOfMemoryError(*refused));
    return;
  }
  std::string report = rt::formatErrorReport(error);
  if (!report.empty() && report.back() == '\n') report.pop_back();
  rt::consoleLine(report);
  try {
    gfx::errorDialog(error.what(), "Error", "non-modal");
  } catch (const std::exception&) {
    // The report on the console stands alone when no dialog can be opened.
  }
}

}  // namespace fw
