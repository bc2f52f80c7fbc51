// Change of sampling rate by a rational factor p/q.
//
// Each column of the input is one signal (a 1-by-n row is one signal too, and comes back as a
// row). The signal is up-sampled by p, low-pass filtered and down-sampled by q in one polyphase
// pass: only the output samples are computed, each from ceil(filter length / p) input samples,
// and the zero-stuffed signal is never formed.
//
// The filter is the windowed ideal low-pass (the least-squares low-pass without a transition band,
// shaped by a Kaiser window): cutoff at the lower of the two Nyquist frequencies, ten zero
// crossings of the ideal response on each side at the slower rate, gain p so that levels are kept.
// It is linear-phase and its delay is compensated: output sample k (from 0) lies at input time
// k q / p. Relative to the lower Nyquist frequency: flat within 0.15 % up to 0.8 of it, 6 dB down
// at it, and at least 58 dB down from 1.18 of it onwards. Filters are built once per reduced
// (p, q) and kept for the next call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/num_array.h"

namespace dsp {

// The largest p or q taken. Rates beyond it make filters no machine holds; refusing them early
// also keeps every index product below 2^63.
constexpr int64_t largestResamplingFactor = (int64_t{1} << 31) - 1;

// x resampled by p/q along its columns: ceil(n p / q) rows for n input rows (p and q are first
// reduced by their greatest common divisor); p = q gives x back unchanged. p and q must be
// positive; x must be real.
rt::NumArray resampleRational(const rt::NumArray& x, int64_t p, int64_t q);

// The number of samples resampleRational gives for n samples: ceil(n p / q).
int64_t resampledLength(int64_t n, int64_t p, int64_t q);

// The prototype low-pass of resampleRational for a reduced p/q (what it convolves with at the
// up-sampled rate, before the polyphase split): 20 max(p, q) + 1 taps, centre tap in the middle.
// For tests and benchmarks.
std::vector<double> resampleFilter(int64_t p, int64_t q);

}  // namespace dsp
