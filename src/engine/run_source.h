// The source signal of a run, built for one of the six source labels: four tapered pink-noise
// bursts with silent gaps, the user's WAV file, or one of the stored excerpts, each as one row
// at the run's rate.
#pragma once

#include <optional>
#include <vector>

#include "engine/run_memory.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace engine {

struct Source {
  // Undefined when the label matches none of the six: the run then fails where it first reads it.
  rt::NumArray sig = rt::NumArray::undefined("sig");
  // The taper of one pink burst (pink source only); the input figure draws it.
  rt::NumArray window = rt::NumArray::undefined("window");
};

// The run settings the source stage reads.
struct SourceSettings {
  const rt::NumArray &source1, &Fs, &fo, &lenburst, &user_input;
  // The output folder and the saving flag: the files a run saves are checked before any work
  // (run_saving_check.h).
  const rt::NumArray &path, &savfiles;
  // What else decides the run's memory, which is planned before the source is read.
  const rt::NumArray &verbosity, &play;
};

// Before anything is read or made, the run's memory is planned (run_memory.h) and a run that
// cannot fit ends with the out-of-memory error.
Source buildSource(rt::Frame& frame, const SourceSettings& settings);

// The shape of the run that the 17 run settings make, as the source stage plans it (of a file,
// only the header is read); none when the settings make no run whose memory can be planned (the
// run then fails on its own).
std::optional<RunShape> plannedRunShape(const std::vector<rt::NumArray>& settings);

}  // namespace engine
