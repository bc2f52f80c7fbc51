// spectrogram: a time-frequency image of a signal, and its raw FFT magnitudes.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// The signal is pre-emphasised (1, -0.99), cut into segments of `segsize` samples starting every
// segsize/nlap samples, each weighted by a raised cosine and transformed with N = ntrans segsize
// points. Row i of both images holds bin i (1 to N/2), column k segment k.
//
// Returns `array`: the power image smoothed across frequency and time (three taps 0.2 1 0.2,
// causal), compressed by (off + p)^(1/4) - off^(1/4), off = 1e-4 of the peak, and scaled to 0..255.
// When resultCount > 1 (and `raw` is given), *raw receives the unsmoothed magnitudes; they are
// not computed otherwise. Inputs may be left out from the end (defaults 128, 8, 4).
rt::NumArray spectrogram(int resultCount, rt::NumArray* raw, const rt::NumArray& wave,
                         const rt::NumArray& segsize = rt::absent("segsize"),
                         const rt::NumArray& nlap = rt::absent("nlap"),
                         const rt::NumArray& ntrans = rt::absent("ntrans"));

// The second image alone, `raw`, computed exactly as spectrogram computes it with two results
// wanted, for callers that use only the magnitudes: the smoothed image, as large again, is not
// made.
rt::NumArray spectrogramMagnitudes(const rt::NumArray& wave, const rt::NumArray& segsize,
                                   const rt::NumArray& nlap, const rt::NumArray& ntrans);

extern const rt::Declaration spectrogramDeclaration;

}  // namespace utilities
