// Start, wait and stop of the graphics system: the Qt application and the front end that draws
// the graphics model (platform/graphics) in windows. No Qt types here, so code outside this
// folder can call it.
//
// The Qt application lives exactly as long as a started GraphicsSystem: whatever starts the front
// end (the program entry, a test main, a benchmark main) owns one on its stack, so the
// application is made and destroyed in order and never by a static destructor at exit, after
// Qt's own statics are gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

class GraphicsSystem {
 public:
  GraphicsSystem();
  // Stops the system when it is still running.
  ~GraphicsSystem();
  GraphicsSystem(const GraphicsSystem&) = delete;
  GraphicsSystem& operator=(const GraphicsSystem&) = delete;

  // Makes the Qt application from a copy of the program's words (Qt takes its own options out of
  // what it is given; the program's words stay whole) and installs the front end: it observes
  // the model, and installs the pump-while-blocking hook (rt::setPumpHook), the key-press wait
  // and the windows of dialogs. Windows the model already holds appear with the next events. A
  // second call does nothing. Without a display (and no other Qt platform asked for) it raises an
  // rt::Error of kind Device, and so it does while another GraphicsSystem runs.
  void start(int argc, char** argv);

  // Closes every window on screen (the model keeps its objects), removes the hooks and ends the
  // Qt application. Nothing happens when the system is not running.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The functions below act on the GraphicsSystem that is running, and do nothing without one.

// Runs the event loop until the model holds no window (figures, layout windows, dialogs).
// Closing a window deletes its object from the model. Returns at once when there is none.
void waitForAllWindowsClosed();

// Draws the window of `window` (a figure, layout window or dialog) at width x height pixels into
// a PNG file. False when the handle names no window or the file cannot be written.
bool renderFigureToPng(gfx::Handle window, const std::string& path, int width, int height);

// For tests: the windows shown on screen now (after drawing what changed), by handle.
std::vector<gfx::Handle> windowsOnScreen();

}  // namespace qtfront
