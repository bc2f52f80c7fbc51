#include "platform/signal/padded_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace dsp {
namespace {
inline double squaredMagnitude(Complex z) { return z.real() * z.real() + z.imag() * z.imag(); }

// out[i] = weights[i] * frame[i mod S] * scale for the `count` complex values of the twiddled
// frames, as doubles (real and imaginary parts side by side). Vectorised, with AVX2 where the
// processor has it.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void weigh(const double* weights, const double* frame, double scale, int64_t s, int64_t count,
           double* out) {
  for (int64_t start = 0; start < count; start += s) {
    const double* w = weights + 2 * start;
    double* o = out + 2 * start;
#pragma omp simd
    for (int64_t j = 0; j < s; ++j) {
      const double x = frame[j] * scale;
      o[2 * j] = w[2 * j] * x;
      o[2 * j + 1] = w[2 * j + 1] * x;
    }
  }
}

// power[step k] = |z[k]|^2 for the `count` complex values z (as doubles, real and imaginary parts
// side by side), with the largest and smallest of them (NaN fails every comparison). The powers
// are computed four at a time with AVX2 where the processor has it; the stores are strided.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void spreadPowers(const double* z, int64_t count, double* power, int64_t step, double& largest,
                  double& smallest) {
  double high = largest, low = smallest;
#pragma omp simd reduction(max : high) reduction(min : low)
  for (int64_t k = 0; k < count; ++k) {
    const double p = z[2 * k] * z[2 * k] + z[2 * k + 1] * z[2 * k + 1];
    power[step * k] = p;
    high = p > high ? p : high;
    low = p < low ? p : low;
  }
  largest = high;
  smallest = low;
}

}  // namespace

PaddedFrameSpectrum::PaddedFrameSpectrum(std::span<const double> window, int64_t factor)
    : size_(static_cast<int64_t>(window.size())),
      factor_(factor),
      twiddled_(factor / 2 + 1),
      shortInputs_(static_cast<size_t>(size_ * twiddled_)),
      work_(shortInputs_.size()) {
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

  // Each transform r holds bins T m + r in order; one with T - r >= H also holds, from its top
  // element down, the bins T m + (T - r), which no transform computes directly.
  const int64_t last = binCount(), t = factor_;
  for (int64_t r = 0; r < twiddled_; ++r) {
    const int64_t from = r == 0 ? 1 : 0;  // bin 0 is not one of the image's
    if (t * from + r <= last) {
      runs_.push_back({r, from, (last - r) / t - from + 1, t * from + r, false});
    }
    const int64_t mirrored = t - r;
    if (mirrored < twiddled_ || r == 0 || mirrored > last) continue;
    runs_.push_back({r, size_ - 1, (last - mirrored) / t + 1, mirrored, true});
  }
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
  double largest = 0, smallest = 0;
  return scaledPowers(frame, power, largest, smallest);
}

int PaddedFrameSpectrum::scaledPowers(std::span<const double> frame, std::span<double> power,
                                      double& largest, double& smallest) {
  if (static_cast<int64_t>(power.size()) != binCount()) {
    throw std::invalid_argument("power buffer of the wrong size");
  }
  const int exponent = transformScaled(frame);
  double* p = power.data() - 1;  // p[i] for bin i
  largest = -std::numeric_limits<double>::infinity();
  smallest = std::numeric_limits<double>::infinity();
  for (const Run& run : runs_) {
    // A downward run is read upward from its lowest element, into its bins from the top down.
    const Complex* z = output(run.transform) + (run.downward ? run.from - run.count + 1 : run.from);
    const int64_t firstBin = run.downward ? run.firstBin + (run.count - 1) * factor_ : run.firstBin;
    spreadPowers(reinterpret_cast<const double*>(z), run.count, p + firstBin,
                 run.downward ? -factor_ : factor_, largest, smallest);
  }
  return exponent;
}

int PaddedFrameSpectrum::transformScaled(std::span<const double> frame) {
  if (static_cast<int64_t>(frame.size()) != size_) {
    throw std::invalid_argument("frame of the wrong size");
  }
  // The largest magnitude m gives the scale 2^-e with m 2^-e in [0.5, 1); a frame of zeros, or one
  // that holds an infinity or NaN, keeps its scale. The scale itself stays a normal number (a
  // frame of subnormal samples is scaled up by 2^1021 only), so that it multiplies exactly.
  double largest = 0;
  for (double x : frame) largest = std::max(largest, std::fabs(x));
  const int exponent =
      largest > 0 && std::isfinite(largest) ? std::clamp(std::ilogb(largest) + 1, -1021, 1022) : 0;
  const double scale = std::ldexp(1.0, -exponent);

  weigh(reinterpret_cast<const double*>(weights_->data()), frame.data(), scale, size_,
        size_ * twiddled_, reinterpret_cast<double*>(shortInputs_.data()));
  complexForward(shortInputs_, work_, size_, twiddled_);
  return exponent;
}

// Bin i = T m + r. For r < H it is element m of transform r; above, it is the conjugate of bin
// N - i = T (S - 1 - m) + (T - r), element S - 1 - m of transform T - r.
double PaddedFrameSpectrum::scaledPower(int64_t i) const {
  const int64_t r = i % factor_, m = i / factor_;
  if (r < twiddled_) return squaredMagnitude(output(r)[m]);
  return squaredMagnitude(output(factor_ - r)[size_ - 1 - m]);
}

}  // namespace dsp
