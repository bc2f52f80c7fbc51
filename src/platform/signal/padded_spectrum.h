// Spectra of short frames zero-padded to a long transform.
//
// A frame of S samples (times a window) followed by zeros up to N = T S points has only S inputs
// that are not zero, so bin T m + r of its N-point transform is an S-point transform:
//
//   X[T m + r] = sum_{n<S} (w[n] x[n] e^(-2 pi i n r / N)) e^(-2 pi i n m / S)
//
// T short transforms of the twiddled frame replace one long one, and since the frame is real,
// X[N - k] = conj(X[k]) leaves only r = 0 .. T/2 to compute. The result equals the long
// transform's within rounding, at a fraction of its cost when T S has a large prime factor
// (94 x 512 = 2^10 x 47).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/signal/fft.h"

namespace dsp {

class PaddedFrameSpectrum {
 public:
  // window: the S frame weights; factor: T >= 1.
  PaddedFrameSpectrum(std::span<const double> window, int64_t factor);

  int64_t frameSize() const { return size_; }
  int64_t transformLength() const { return size_ * factor_; }
  // Number of bins that powers() gives: N/2 (bins 1 to N/2).
  int64_t binCount() const { return transformLength() / 2; }

  // power[i - 1] = |X[i]|^2 for i = 1 to N/2, X the N-point transform of window * frame followed
  // by zeros. frame holds S samples; power holds binCount() values.
  void powers(std::span<const double> frame, std::span<double> power);

 private:
  int64_t size_;                  // S
  int64_t factor_;                // T
  int64_t twiddled_;              // H = T/2 + 1 short transforms; element n of transform r
                                  // lies at r * S + n
  std::vector<Complex> weights_;  // window[n] e^(-2 pi i n r / N), same layout
  std::vector<Complex> work_;
};

}  // namespace dsp
