// The diagnostic figures of the resonance model (figures 1, 3, 4, 5, 6, 8, 9, 10 and 11), drawn
// only when its `fig` input is 1. Each block records its own source lines on the model's frame.
#pragma once

#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace engine::biquad_figures {

using rt::NumArray;

// Figure 1: level and phase response against 0..Fs Hz.
void response(rt::Frame& frame, const NumArray& f, const NumArray& freqrespp,
              const NumArray& phasresp_degrees);
// Figures 3 and 4: the impulse response, its square, its energy-time curve and its spectrum.
void impulse(rt::Frame& frame, const NumArray& t, const NumArray& impresp, const NumArray& Fs);
// Figure 5: the source's spectrum and the filtered signal's before the level match.
void spectra(rt::Frame& frame, const NumArray& sigfreq, const NumArray& outfreq);
// Figure 6: the same after the level match.
void normalisedSpectra(rt::Frame& frame, const NumArray& sigfreq, const NumArray& outfreq2,
                       const NumArray& respeak);
// Figures 8 and 9: source and output spectra, and their difference.
void outputSpectra(rt::Frame& frame, const NumArray& f, const NumArray& sigfreq,
                   const NumArray& outtotalfreq, const NumArray& Fs, const NumArray& thresh);
// Figure 10: the zero-extended source and the output over time.
void signals(rt::Frame& frame, const NumArray& t1, const NumArray& sig, const NumArray& t2,
             const NumArray& outtotal);
// Figure 11: source and output, their spectra and the difference of the spectra.
void finalResults(rt::Frame& frame, const NumArray& t1, const NumArray& t2, const NumArray& sig2,
                  const NumArray& outtotal2, const NumArray& Fs);

}  // namespace engine::biquad_figures
