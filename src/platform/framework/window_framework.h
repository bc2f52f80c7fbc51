// The window framework's main routine: what a panel's main function hands its description
// (`gui_State`) and its inputs to.
//
// gui_State is a record with the fields gui_Name (the main function's name; the layout file is
// that name with ".fig"), gui_Singleton (nonzero: at most one window of the layout),
// gui_OpeningFcn and gui_OutputFcn (the start-up and output handlers, function values),
// gui_LayoutFcn (empty: the window comes from the layout file) and gui_Callback (empty, or the
// handler an event callback runs).
//
// A call is an event callback when it has more than three inputs, the first a text and the second
// a graphics handle: gui_Callback is called with the inputs after the first. Any other call opens
// the layout's window (or reuses the open one), builds and stores the `handles` record, applies
// the start-up words, runs the start-up handler, shows the window and gives back the output
// handler's results.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/model.h"
#include "platform/runtime/num_array.h"

namespace fw {

std::vector<rt::NumArray> windowFramework(const rt::NumArray& guiState,
                                          const std::vector<rt::NumArray>& inputs, int resultCount);

// Opens a layout file as one hidden window, running each control's creation handler as it is
// made; `mainFunction` is the function its controls' callbacks go through.
gfx::Handle openLayout(std::string_view fileName, std::string_view mainFunction);

// The dispatch condition: more than three inputs, the first a text, the second a graphics handle.
bool isEventCallback(const std::vector<rt::NumArray>& inputs);

// The layout file of a main function: the name with ".fig" added when it has no extension;
// another extension is refused with "Argument must be a .fig file".
std::string layoutFileName(std::string_view name);

// The scan of the start-up words (name/value pairs from the first): true when a "visible" pair
// keeps the window hidden. A name agrees with "visible" over the shorter of the two lengths, a
// value of at least two characters hides it when it agrees with "off" over min(3, its length)
// characters and shows it when it agrees with "on" likewise; letter case is ignored, a later pair
// overrides an earlier one, and a lone last word ends the scan.
bool wordsKeepHidden(const std::vector<rt::NumArray>& words);
// Applies the words to the window as property writes, pair by pair, until a lone last word or
// the first pair the window refuses (which ends the applying without an error).
void applyStartupWords(gfx::Handle window, const std::vector<rt::NumArray>& words);

// Shows the layout windows that a failed start-up left hidden, so that the user can close them
// and the wait for the windows can end.
void showHiddenLayoutWindows();

}  // namespace fw
