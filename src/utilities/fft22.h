// fft22: the level spectrum in dB on the 1 Hz grid, element k at k Hz.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// out2: Fs elements in the orientation of `in`; element k (1 to Fs - 1) is 20 log10 of the
// magnitude of bin k of the Fs-point FFT of `in`, element Fs repeats element Fs - 1. A signal
// longer than Fs samples shows a notice and is cut. A non-zero `debug` draws out2 into that
// figure.
rt::NumArray fft22(const rt::NumArray& in, const rt::NumArray& Fs, const rt::NumArray& debug);

extern const rt::Declaration fft22Declaration;

}  // namespace utilities
