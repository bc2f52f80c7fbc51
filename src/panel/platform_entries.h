// Argument-list entries of the platform routines that the program function table registers, so
// that they can be called by name like the program's own functions. Each is named by its role.
#pragma once

#include "platform/runtime/entry.h"

namespace panel::platform {

// The window framework: its main routine (gui_State, then the main function's inputs), the
// store (object, record; gives back the empty value) and fetch (object) of `handles`, the
// building of `handles` for a window, the opening of a layout file as a hidden window.
extern const rt::Declaration windowFramework, handlesRecord, buildHandles, openLayout;
// Pictures, dialogs, the key-press wait, figures and properties.
extern const rt::Declaration readPicture, helpDialog, errorDialog, waitForKeyPress, selectFigure,
    closeWindow, linePlot, title, xLabel, yLabel, legend, setAxisLimits, getProperty, setProperty;
// Sound and files, the resampler, the analytic signal.
extern const rt::Declaration readWave, writeWave, playSound, resampleRational, analyticSignal;
// Names, numbers as text, the host.
extern const rt::Declaration isValidFieldName, isProgramFunction, textToNumber, numberToText,
    currentFolder, isWindowsHost;

}  // namespace panel::platform
