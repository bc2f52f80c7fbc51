#include "platform/signal/resample.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <span>
#include <string>
#include <utility>

#include "platform/runtime/error.h"
#include "platform/runtime/memory.h"

namespace dsp {
namespace {

// Zero crossings of the ideal response on each side of the centre, counted at the slower rate.
constexpr int64_t zeroCrossingsPerSide = 10;
// Kaiser's rule beta = 0.1102 (A - 8.7) for a stopband A = 60 dB down.
constexpr double kaiserBeta = 5.65;
// Filters kept for later calls; rate pairs of a session are few.
constexpr size_t cachedFilters = 16;

// The prototype split into its p phases. Output k uses phase (k q + half) mod p against the
// input samples ending at floor((k q + half) / p); each phase is stored reversed and padded to
// `taps` coefficients, so that every output is one contiguous dot product.
struct Polyphase {
  int64_t p = 1, q = 1;
  int64_t half = 0;                  // delay of the prototype in up-sampled samples
  int64_t taps = 0;                  // coefficients per phase: ceil(prototype length / p)
  std::vector<double> coefficients;  // p * taps
};

std::vector<double> designPrototype(int64_t p, int64_t q) {
  const int64_t slower = std::max(p, q);
  const int64_t half = zeroCrossingsPerSide * slower;
  const double cutoff = 0.5 / static_cast<double>(slower);  // cycles per up-sampled sample
  const double pi = std::numbers::pi;
  const double windowNorm = std::cyl_bessel_i(0.0, kaiserBeta);
  std::vector<double> h(static_cast<size_t>(2 * half + 1));
  double sum = 0;
  // Symmetric about the centre: each value is computed once and set on both sides.
  for (int64_t m = 0; m <= half; ++m) {
    const double u = static_cast<double>(m) / static_cast<double>(half);
    const double window = std::cyl_bessel_i(0.0, kaiserBeta * std::sqrt(1.0 - u * u)) / windowNorm;
    const double x = 2.0 * cutoff * static_cast<double>(m);
    // The ideal response is exactly zero at its zero crossings (m a multiple of `slower`).
    const double ideal = m == 0            ? 2.0 * cutoff
                         : m % slower == 0 ? 0.0
                                           : 2.0 * cutoff * std::sin(pi * x) / (pi * x);
    h[static_cast<size_t>(half + m)] = ideal * window;
    h[static_cast<size_t>(half - m)] = ideal * window;
    sum += (m == 0 ? 1.0 : 2.0) * ideal * window;
  }
  // Gain p restores the level lost to the inserted zeros; scaling the sum to p makes the mean
  // gain of the phases exactly 1 at 0 Hz.
  const double scale = static_cast<double>(p) / sum;
  for (double& c : h) c *= scale;
  return h;
}

std::shared_ptr<const Polyphase> buildPolyphase(int64_t p, int64_t q) {
  const int64_t slower = std::max(p, q);
  const int64_t length = 2 * zeroCrossingsPerSide * slower + 1;
  rt::requireMemory(2.0 * 8.0 * static_cast<double>(length), "the resampling filter");
  const std::vector<double> h = designPrototype(p, q);
  auto poly = std::make_shared<Polyphase>();
  poly->p = p;
  poly->q = q;
  poly->half = zeroCrossingsPerSide * slower;
  poly->taps = (length + p - 1) / p;
  poly->coefficients.assign(static_cast<size_t>(p * poly->taps), 0.0);
  for (int64_t phase = 0; phase < p; ++phase) {
    double* row = poly->coefficients.data() + phase * poly->taps;
    for (int64_t j = 0; j < poly->taps; ++j) {
      const int64_t m = phase + j * p;
      if (m < length) row[poly->taps - 1 - j] = h[static_cast<size_t>(m)];
    }
  }
  return poly;
}

std::shared_ptr<const Polyphase> polyphaseFor(int64_t p, int64_t q) {
  static std::mutex mutex;
  static std::map<std::pair<int64_t, int64_t>, std::shared_ptr<const Polyphase>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find({p, q});
  if (found != cache.end()) return found->second;
  if (cache.size() >= cachedFilters) cache.clear();
  auto poly = buildPolyphase(p, q);
  cache.emplace(std::make_pair(p, q), poly);
  return poly;
}

double dot(const double* a, const double* b, int64_t count) {
  // Four running sums let the additions overlap; one sum would chain every add.
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// One signal of n samples into `out` (outCount samples). `padded` is scratch of n + 2 taps + 1.
void resampleSignal(const Polyphase& poly, std::span<const double> in, std::span<double> out,
                    std::vector<double>& padded) {
  const int64_t n = static_cast<int64_t>(in.size());
  const int64_t taps = poly.taps;
  // Zeros before and after the signal stand for the samples outside it.
  padded.assign(static_cast<size_t>(n + 2 * taps + 1), 0.0);
  std::copy(in.begin(), in.end(), padded.begin() + (taps - 1));
  // t = k q + half, kept as last = floor(t / p) and phase = t mod p.
  int64_t last = poly.half / poly.p;
  int64_t phase = poly.half % poly.p;
  const int64_t stepWhole = poly.q / poly.p, stepPhase = poly.q % poly.p;
  for (double& y : out) {
    // Input samples last - taps + 1 .. last, at padded index last - taps + 1 + (taps - 1).
    y = dot(poly.coefficients.data() + phase * taps, padded.data() + last, taps);
    last += stepWhole;
    phase += stepPhase;
    if (phase >= poly.p) {
      phase -= poly.p;
      ++last;
    }
  }
}

}  // namespace

std::vector<double> resampleFilter(int64_t p, int64_t q) {
  const int64_t g = std::gcd(p, q);
  return designPrototype(p / g, q / g);
}

rt::NumArray resampleRational(const rt::NumArray& x, int64_t p, int64_t q) {
  x.require();
  if (!x.isReal()) {
    throw rt::Error("The resampler takes a signal of real numbers.", rt::ErrorKind::WrongKind);
  }
  if (p < 1 || q < 1 || p > largestResamplingFactor || q > largestResamplingFactor) {
    throw rt::Error("The resampling factors must be whole numbers from 1 to " +
                        std::to_string(largestResamplingFactor) + "; they were " +
                        std::to_string(p) + " and " + std::to_string(q) + ".",
                    rt::ErrorKind::User);
  }
  const int64_t g = std::gcd(p, q);
  p /= g;
  q /= g;
  if (p == q) return x;

  const bool isRow = x.rows() == 1 && x.cols() != 1;
  const int64_t n = isRow ? x.cols() : x.rows();
  const int64_t signals = isRow ? 1 : x.cols();
  const double outSamples =
      std::ceil(static_cast<double>(n) * static_cast<double>(p) / static_cast<double>(q)) *
      static_cast<double>(signals);
  rt::requireMemory(8.0 * outSamples, "the resampled signal");
  const int64_t outCount = resampledLength(n, p, q);

  rt::NumArray y =
      isRow ? rt::NumArray::zeros(1, outCount) : rt::NumArray::zeros(outCount, signals);
  if (outCount == 0 || signals == 0) return y;
  const auto poly = polyphaseFor(p, q);
  const std::span<const double> in = x.real();
  const std::span<double> out = y.mutableReal();
  std::vector<double> padded;
  for (int64_t c = 0; c < signals; ++c) {
    resampleSignal(*poly, in.subspan(static_cast<size_t>(c * n), static_cast<size_t>(n)),
                   out.subspan(static_cast<size_t>(c * outCount), static_cast<size_t>(outCount)),
                   padded);
  }
  return y;
}

int64_t resampledLength(int64_t n, int64_t p, int64_t q) {
  const int64_t g = std::gcd(p, q);
  p /= g;
  q /= g;
  // ceil(n p / q) without forming n p.
  return n / q * p + ((n % q) * p + q - 1) / q;
}

}  // namespace dsp
