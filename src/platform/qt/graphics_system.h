// Start, wait and stop of the graphics system: the Qt application and the front end that draws
// the graphics model (platform/graphics) in windows. No Qt types here, so code outside this
// folder can call it.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

// Makes the Qt application from a copy of the program's words (Qt takes its own options out of
// what it is given; the program's words stay whole) and installs the front end: it observes the
// model, and installs the pump-while-blocking hook (rt::setPumpHook), the key-press wait and
// the windows of dialogs. Windows the model already holds appear with the next events. A
// second call does nothing. Without a display (and no other Qt platform asked for) it raises an
// rt::Error of kind Device.
void startGraphicsSystem(int argc, char** argv);

// Runs the event loop until the model holds no window (figures, layout windows, dialogs).
// Closing a window deletes its object from the model. Returns at once when there is none or
// when the graphics system is not started.
void waitForAllWindowsClosed();

// Closes every window on screen (the model keeps its objects), removes the hooks and ends the
// Qt application.
void stopGraphicsSystem();

// Draws the window of `window` (a figure, layout window or dialog) at width x height pixels into
// a PNG file. False when the handle names no window or the file cannot be written.
bool renderFigureToPng(gfx::Handle window, const std::string& path, int width, int height);

// For tests: the windows shown on screen now (after drawing what changed), by handle.
std::vector<gfx::Handle> windowsOnScreen();

}  // namespace qtfront
