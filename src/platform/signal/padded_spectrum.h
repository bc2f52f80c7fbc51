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
//
// Each frame is scaled by a power of two before it is transformed, so that its largest sample
// lies in [0.5, 1): powers of frames of any magnitude (1e-170 or 1e170) neither underflow nor
// overflow, and the scale comes back exactly in the exponent the powers are given with.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/signal/fft.h"

namespace dsp {

// values[i] * 2^exponent, exactly (as ldexp) and quickly.
void scaleByPowerOfTwo(std::span<double> values, int exponent);

// A copy shares the weights and has a work buffer of its own: one copy per thread.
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
  // The same powers scaled for range: returns e such that |X[i]|^2 = power[i - 1] 2^(2e).
  int scaledPowers(std::span<const double> frame, std::span<double> power);
  // The same, with the largest and the smallest of the scaled powers (NaN passed over; -Inf and
  // +Inf when every power is NaN).
  int scaledPowers(std::span<const double> frame, std::span<double> power, double& largest,
                   double& smallest);

  // For readers of a few bins, or of all of them in any order: transforms the frame scaled by
  // 2^-e and returns e; the bins are then read with scaledPower() or along runs().
  int transformScaled(std::span<const double> frame);
  // |X[i]|^2 2^(-2e) of bin i (1 to N/2) of the last transformScaled.
  double scaledPower(int64_t i) const;
  // A stretch of one short transform's values holding the bins firstBin, firstBin + T, ...:
  // `count` values of transform `transform` from element `from`, upward or downward.
  struct Run {
    int64_t transform, from, count, firstBin;
    bool downward;
  };
  // Runs that together hold bins 1 to N/2, each once.
  const std::vector<Run>& runs() const { return runs_; }
  const Complex* output(int64_t transform) const { return work_.data() + transform * size_; }

 private:
  int64_t size_;      // S
  int64_t factor_;    // T
  int64_t twiddled_;  // H = T/2 + 1 short transforms; element n of transform r lies at r * S + n
  std::shared_ptr<const std::vector<Complex>> weights_;  // window[n] e^(-2 pi i n r / N)
  std::vector<Run> runs_;
  std::vector<Complex> shortInputs_, work_;  // the short transforms' inputs and outputs
};

}  // namespace dsp
