// The model of one resonance: an analog second-order peaking section evaluated on a 1 Hz grid,
// its impulse response, the source convolved with it, level-matched at the resonance bin and
// mixed back into the source at the threshold; on request played in turn with the source and
// written as WAV files.
//
// Reached only through its argument-list entry (14 inputs, 5 results):
//   [sigfreq, freqrespp, impresp, outtotal, outtotalfreq] =
//       biquad_res2f(n, fo, Q, peak_dip, Fs, thresh, sig, garbage, play, fig, gain1, savfiles,
//                    p, path)
// Results are rows: sigfreq and outtotalfreq are dB spectra with element i at i Hz (Fs
// elements); freqrespp is the model's level in dB on the grid 0..Fs/2, -Fs/2..-1 Hz (Fs + 1
// elements); impresp has Fs - round(garbage) samples; outtotal has length(sig) +
// length(impresp) - 1 samples. With `fig` equal to 1 it also draws diagnostic figures 1, 3, 4,
// 5, 6, 8, 9, 10 and 11; results, sound and files do not depend on it.
#pragma once

#include "platform/runtime/entry.h"

namespace engine {

extern const rt::Declaration biquad_res2fDeclaration;

}  // namespace engine
