// Linear convolution of real sequences through real transforms.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/signal/fft.h"

namespace dsp {

// Convolves many blocks with one filter at one transform length n: the filter's spectrum is
// made once. n must be at least block length + filter length - 1 for every block, so the
// circular convolution of the transform equals the linear one.
class FixedFilterConvolver {
 public:
  FixedFilterConvolver(std::span<const double> filter, int64_t n);

  int64_t transformLength() const { return n_; }
  int64_t filterLength() const { return filterLength_; }
  // The block's full convolution with the filter: block.size() + filterLength() - 1 samples,
  // valid until the next call.
  std::span<const double> convolve(std::span<const double> block);
  // Adds that convolution into out[0 ...].
  void addConvolution(std::span<const double> block, std::span<double> out);

 private:
  int64_t n_;
  int64_t filterLength_;
  std::vector<Complex> filterSpectrum_;  // bins 0 to n/2, scaled by 1/n
  std::vector<Complex> work_;
};

// The full linear convolution of a and b (a.size() + b.size() - 1 samples) through real
// transforms of length n >= that.
std::vector<double> convolveReal(std::span<const double> a, std::span<const double> b, int64_t n);

}  // namespace dsp
