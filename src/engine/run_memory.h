// A run's memory, planned before any work: as soon as the source's length, rate and channels are
// known (a user file's header, an excerpt's rows, the burst length), the peak of the whole run is
// estimated and compared with the memory the program may use, so that a run that cannot fit ends
// at once with a clear error instead of being killed by the system minutes later.
#pragma once

#include <cstdint>

namespace engine {

// What decides a run's memory.
struct RunShape {
  double Fs = 0;
  int64_t lensig = 0;  // samples of the source at Fs
  // The file as read (frames x channels at its own rate); none for the pink bursts.
  int64_t fileFrames = 0, fileChannels = 0;
  // Verbosity "High": detailed figures and spectrograms (with or without their 3-D views, which
  // share the images' display grids).
  bool high = false;
  bool play = false, save = false;
};

// How many envelopes of signals of `length` samples the detailed figures make at once: two, or
// one when the length has a prime factor so large that its transform needs more memory than the
// signal itself.
int detailedFigureEnvelopesAtOnce(int64_t length);

// The bytes the run adds to what the process holds, at its peak.
double runPeakBytes(const RunShape& shape);

// Raises the out-of-memory error, naming the need and what is available, when the run cannot fit.
void requireRunMemory(const RunShape& shape);

}  // namespace engine
