// The source signal of a run, built for one of the six source labels: four tapered pink-noise
// bursts with silent gaps, the user's WAV file, or one of the stored excerpts, each as one row
// at the run's rate.
#pragma once

#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace engine {

struct Source {
  // Undefined when the label matches none of the six: the run then fails where it first reads it.
  rt::NumArray sig = rt::NumArray::undefined("sig");
  // The taper of one pink burst (pink source only); the input figure draws it.
  rt::NumArray window = rt::NumArray::undefined("window");
};

// `path` and `savfiles` are the run's output folder and saving flag: a file source is read only
// when saving cannot replace it.
Source buildSource(rt::Frame& frame, const rt::NumArray& source1, const rt::NumArray& Fs,
                   const rt::NumArray& fo, const rt::NumArray& lenburst,
                   const rt::NumArray& user_input, const rt::NumArray& path,
                   const rt::NumArray& savfiles);

}  // namespace engine
