// fftplot: draws the level spectrum in dB against frequency on a logarithmic axis.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// Draws 20 log10 |FFT of h at Fs points| against 0 .. Fs - 1 Hz into figure `fig` (made current,
// created when missing) with the line style `color` ("b" when exactly three inputs are given)
// and a logarithmic frequency axis. A signal longer than Fs samples shows a notice and is cut.
void fftplot(const rt::NumArray& h, const rt::NumArray& Fs, const rt::NumArray& fig,
             const rt::NumArray& color = rt::absent("color"));

extern const rt::Declaration fftplotDeclaration;

}  // namespace utilities
