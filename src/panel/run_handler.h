// The run handler's engine call, replaceable in tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/num_array.h"

namespace panel {

// The 17 run settings in the engine's position order (f0, f1, path, play, Fs, xscale, savfiles,
// fo, Q, peak_dip, thresh, source1, user_input, verbosity, plotspect, lenburst, gain1).
using EngineCall = std::function<void(const std::vector<rt::NumArray>& settings)>;

// Tests only: the run handler calls `engine` instead of the resonance engine until it is replaced
// again; nullptr restores the engine. Gives back the call replaced.
EngineCall replaceEngineForTests(EngineCall engine);

}  // namespace panel
