// Playback that never ends a run. When the sound cannot reach the device (there is none, it
// refuses the sound, it fails while playing), the run goes on without sound: the first such
// failure of a run opens a warning dialog and prints a console line giving the device's reason,
// and nothing more is played in that run. Figures and files are made as usual.
#pragma once

#include "platform/runtime/num_array.h"

namespace engine {

// The span of one run, so that its sound failure is reported once. Made at the start of a run;
// the previous span (none, outside a run) is current again when it ends. A resonance pass called
// outside a run is a span of its own.
class RunPlayback {
 public:
  RunPlayback();
  ~RunPlayback();
  RunPlayback(const RunPlayback&) = delete;
  RunPlayback& operator=(const RunPlayback&) = delete;

  // Plays `samples` at `rate` (blocking) unless the sound already failed in the current run.
  static void play(const rt::NumArray& samples, double rate);

 private:
  bool soundFailed_ = false;
  RunPlayback* previous_;
};

}  // namespace engine
