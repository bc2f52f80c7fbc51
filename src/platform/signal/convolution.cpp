/*
 * Convolves by multiplying half spectra: FixedFilterConvolver transforms its filter once, scaled
 * by 1/n, and each convolve() copies a block into its one work buffer, zero-pads it, transforms
 * it, multiplies bin by bin and transforms back unscaled. The span it returns views that buffer,
 * so the next call overwrites it; addConvolution() and convolveReal() build on it.
 */
#include "platform/signal/convolution.h"

#include <algorithm>
#include <stdexcept>

namespace dsp {

FixedFilterConvolver::FixedFilterConvolver(std::span<const double> filter, int64_t n)
    : n_(n),
      filterLength_(static_cast<int64_t>(filter.size())),
      filterSpectrum_(realFft(filter, n)),
      work_(filterSpectrum_.size()) {
  if (filterLength_ > n) throw std::invalid_argument("filter longer than the transform");
  // The inverse transform's 1/n goes into the filter once instead of into every block.
  const double scale = 1.0 / static_cast<double>(n);
  for (Complex& z : filterSpectrum_) z *= scale;
}

std::span<const double> FixedFilterConvolver::convolve(std::span<const double> block) {
  const auto length = static_cast<int64_t>(block.size());
  if (length == 0) return {};
  // A block of 3 and a filter of 2 give 4 samples; an n below that would wrap the tail onto the
  // start.
  const int64_t resultLength = length + filterLength_ - 1;
  if (resultLength > n_) throw std::invalid_argument("block too long for the transform");
  const std::span<double> samples = asReal(work_);
  std::copy(block.begin(), block.end(), samples.begin());
  // Clears the previous block's samples, which would otherwise be transformed too.
  std::fill(samples.begin() + length, samples.end(), 0.0);
  realForwardInPlace(work_, n_);
  // Written out: the library's complex product also handles infinities, at many times the cost.
  const Complex* h = filterSpectrum_.data();
  Complex* z = work_.data();
  for (size_t k = 0; k < work_.size(); ++k) {
    const double a = z[k].real(), b = z[k].imag(), c = h[k].real(), d = h[k].imag();
    // (a + bi)(c + di): the block's bin times the scaled filter bin.
    z[k] = Complex(a * c - b * d, a * d + b * c);
  }
  realInverseUnscaledInPlace(work_, n_);
  return asReal(work_).first(static_cast<size_t>(resultLength));
}

void FixedFilterConvolver::addConvolution(std::span<const double> block, std::span<double> out) {
  const std::span<const double> y = convolve(block);
  if (out.size() < y.size()) throw std::invalid_argument("output too short for the convolution");
  for (size_t i = 0; i < y.size(); ++i) out[i] += y[i];
}

std::vector<double> convolveReal(std::span<const double> a, std::span<const double> b, int64_t n) {
  if (a.empty() || b.empty()) return {};
  std::vector<double> out(a.size() + b.size() - 1, 0.0);
  FixedFilterConvolver(b, n).addConvolution(a, out);
  return out;
}

}  // namespace dsp
