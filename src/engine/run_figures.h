// The figure stage of a run, between the resonance passes and the combined output file:
// figures 105, 106, 107, 110 and 129 in every run, and 120, 122, 123, 125, 127 and 130 when the
// verbosity is exactly "High". Each figure's first plot clears its axes, so a second run shows
// only its own curves.
#pragma once

#include "engine/run_values.h"
#include "platform/runtime/frame.h"

namespace engine {

void drawRunFigures(rt::Frame& frame, const RunValues& run);

}  // namespace engine
