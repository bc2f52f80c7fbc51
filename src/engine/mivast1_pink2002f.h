// One complete run from its 17 settings: checks, source signal, the two resonance passes, the
// run's figures, the combined output file and, with verbosity "High", the spectrograms.
//
//   mivast1_pink2002f(f0, f1, path, play, Fs, xscale, savfiles, fo, Q, peak_dip, thresh,
//                     source1, user_input, verbosity, plotspect, lenburst, gain1)
//
// f0, f1: spectrogram band in Hz; path: output folder; play, savfiles, plotspect: flags (on when
// equal to 1); Fs: sampling rate; xscale: "Lin", "Linear" or "Log"; fo, Q, peak_dip, thresh: the
// two resonances (2-element rows: Hz, Q, dB, dB); source1: one of the source labels;
// user_input: the user's WAV file; verbosity: "High" or anything else; lenburst: pink burst
// length in seconds; gain1: playback gain.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace engine {

void mivast1_pink2002f(const rt::NumArray& f0, const rt::NumArray& f1, const rt::NumArray& path,
                       const rt::NumArray& play, const rt::NumArray& Fs, const rt::NumArray& xscale,
                       const rt::NumArray& savfiles, const rt::NumArray& fo, const rt::NumArray& Q,
                       const rt::NumArray& peak_dip, const rt::NumArray& thresh,
                       const rt::NumArray& source1, const rt::NumArray& user_input,
                       const rt::NumArray& verbosity, const rt::NumArray& plotspect,
                       const rt::NumArray& lenburst, const rt::NumArray& gain1);

extern const rt::Declaration mivast1_pink2002fDeclaration;

}  // namespace engine
