// Control callbacks: from the graphics model's "control activated" hook to the named handler.
//
// A control's "Callback" text names its handler. Dispatching it calls the window's main function
// by name through the program function table, as main(handler name, control, [], handles) with
// the record stored on the window; a function value as "Callback" is called as (control, []).
//
// Handlers run one at a time, each to its end: an activation that arrives while a handler runs
// (the front end pumps events during playback and the key-press wait) is ignored, not queued.
// An error inside a handler ends that handler only: it is reported on the console in the
// top-level report format and shown in an error dialog, and the program goes on.
#pragma once

#include <exception>
#include <string_view>

#include "platform/graphics/model.h"

namespace fw {

// Installs the dispatch as the model's "control activated" hook (again is harmless).
void installCallbackDispatch();
// Removes it.
void removeCallbackDispatch();

// What the hook does for `control`; errors are shown, never thrown.
void dispatchControlCallback(gfx::Handle control);
// True while a dispatched handler runs.
bool handlerRunning();

// The dispatch call for `handler` on `object`, with the record stored on its window; errors pass
// to the caller (creation handlers run this way while a layout is being loaded).
void callHandler(gfx::Handle object, std::string_view handler);

// The console report and the error dialog of an error that ended a handler.
void showHandlerError(const std::exception& error);

}  // namespace fw
