#include "platform/signal/padded_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace dsp {
namespace {
inline double squaredMagnitude(Complex z) { return z.real() * z.real() + z.imag() * z.imag(); }
}  // namespace

PaddedFrameSpectrum::PaddedFrameSpectrum(std::span<const double> window, int64_t factor)
    : size_(static_cast<int64_t>(window.size())),
      factor_(factor),
      twiddled_(factor / 2 + 1),
      work_(static_cast<size_t>(size_ * twiddled_)) {
  if (factor < 1) throw std::invalid_argument("padding factor below 1");
  const int64_t n = transformLength();
  auto weights = std::make_shared<std::vector<Complex>>(work_.size());
  for (int64_t r = 0; r < twiddled_; ++r) {
    for (int64_t j = 0; j < size_; ++j) {
      // Reduce the phase in integers first, so the angle stays exact for long transforms.
      const auto q = static_cast<double>((j * r) % n);
      const double angle = -2.0 * std::numbers::pi * q / static_cast<double>(n);
      (*weights)[r * size_ + j] = window[j] * Complex(std::cos(angle), std::sin(angle));
    }
  }
  weights_ = std::move(weights);
}

void scaleByPowerOfTwo(std::span<double> values, int exponent) {
  if (exponent == 0) return;
  // Multiplying by a power of two rounds exactly as ldexp does; only a factor that is itself out
  // of the normal range needs ldexp.
  const double factor = std::ldexp(1.0, exponent);
  if (std::isnormal(factor)) {
    for (double& v : values) v *= factor;
  } else {
    for (double& v : values) v = std::ldexp(v, exponent);
  }
}

void PaddedFrameSpectrum::powers(std::span<const double> frame, std::span<double> power) {
  scaleByPowerOfTwo(power, 2 * scaledPowers(frame, power));
}

int PaddedFrameSpectrum::scaledPowers(std::span<const double> frame, std::span<double> power) {
  if (static_cast<int64_t>(frame.size()) != size_ ||
      static_cast<int64_t>(power.size()) != binCount()) {
    throw std::invalid_argument("frame or power buffer of the wrong size");
  }
  // The largest magnitude m gives the scale 2^-e with m 2^-e in [0.5, 1); a frame of zeros, or one
  // that holds an infinity or NaN, keeps its scale. The scale itself stays a normal number (a
  // frame of subnormal samples is scaled up by 2^1021 only), so that it multiplies exactly.
  double largest = 0;
  for (double x : frame) largest = std::max(largest, std::fabs(x));
  const int exponent =
      largest > 0 && std::isfinite(largest) ? std::clamp(std::ilogb(largest) + 1, -1021, 1022) : 0;
  const double scale = std::ldexp(1.0, -exponent);

  const int64_t h = twiddled_, t = factor_, s = size_;
  for (int64_t r = 0; r < h; ++r) {
    const Complex* w = weights_->data() + r * s;
    Complex* out = work_.data() + r * s;
    for (int64_t j = 0; j < s; ++j) out[j] = w[j] * (frame[j] * scale);
  }
  complexForwardInPlace(work_, s, h);

  // Bin i = T m + r. For r < H it is element m of transform r; above, it is the conjugate of bin
  // N - i = T (S - 1 - m) + (T - r), element S - 1 - m of transform T - r. Each transform is read
  // in order and its bins written T apart.
  const int64_t last = binCount();
  double* p = power.data() - 1;  // p[i] for bin i
  for (int64_t r = 0; r < h; ++r) {
    const Complex* z = work_.data() + r * s;
    for (int64_t m = (r == 0 ? 1 : 0), i = t * m + r; i <= last; ++m, i += t) {
      p[i] = squaredMagnitude(z[m]);
    }
    const int64_t mirrored = t - r;  // bins T m + (T - r), read from the top of transform r
    if (mirrored < h || r == 0) continue;
    for (int64_t m = 0, i = mirrored; i <= last; ++m, i += t) p[i] = squaredMagnitude(z[s - 1 - m]);
  }
  return exponent;
}

}  // namespace dsp
