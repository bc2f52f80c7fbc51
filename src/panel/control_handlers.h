// The 88 control handlers: for each of the 44 tags of the main window, its creation handler and
// its event handler, generated from one table (tag, kinds, header lines).
#pragma once

#include <string_view>
#include <vector>

#include "platform/runtime/entry.h"

namespace panel {

// In local-function-table order: <tag>_CreateFcn, then <tag>_Callback, for each tag.
const std::vector<rt::Declaration>& controlHandlers();

// The body of the run handler, the event handler of the tag `run1` (run_handler.cpp).
void run1Callback(rt::Invocation& call);

}  // namespace panel
