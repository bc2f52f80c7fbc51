// The control panel: its main function `tavrin2`, the start-up and output handlers, the 88
// control handlers and the run handler, all reached through their argument-list entries.
//
// tavrin2 describes the panel to the window framework (the `gui_State` record) and hands it all
// its inputs: with no inputs (or only start-up words) the main window opens from "tavrin2.fig";
// with a handler's name, a control, the event data and `handles` (a layout callback) the named
// handler of the local function table runs.
#pragma once

#include <string_view>

#include "platform/runtime/entry.h"
#include "platform/runtime/function_table.h"

namespace panel {

// The module name the error path records for every function of the panel.
inline constexpr std::string_view kModule = "tavrin2";

// tavrin2's argument-list entry: any number of inputs and results, no count checks.
extern const rt::Declaration tavrin2Declaration;
extern const rt::Declaration openingFcnDeclaration;  // tavrin2_OpeningFcn
extern const rt::Declaration outputFcnDeclaration;   // tavrin2_OutputFcn

// The panel's local function table: the start-up and output handlers, then for each of the 44
// control tags its creation handler and its event handler (90 rows).
const rt::LocalTable& localTable();

}  // namespace panel
