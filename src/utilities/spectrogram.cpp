#include "utilities/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/memory.h"
#include "platform/signal/fir.h"
#include "platform/signal/padded_spectrum.h"
#include "utilities/input_count.h"

namespace utilities {
namespace {

void spectrogramBody(rt::Invocation& call) {
  rt::NumArray raw;
  call.results[0] = spectrogram(call.resultCount, call.resultCount > 1 ? &raw : nullptr,
                                call.input(0), call.input(1), call.input(2), call.input(3));
  if (call.resultCount > 1) call.results[1] = std::move(raw);
}

bool isPositiveWhole(double v) { return v >= 1 && v == std::floor(v) && v < 1e9; }

// The element passes below run in fixed blocks of 8 elements and a remainder: the compiler
// vectorises such blocks (square roots included), where a loop of unknown length stays scalar.
constexpr int64_t kBlock = 8;

void squareRoots(const double* __restrict in, double* __restrict out, int64_t n) {
  int64_t j = 0;
  for (; j + kBlock <= n; j += kBlock)
    for (int64_t q = 0; q < kBlock; ++q) out[j + q] = std::sqrt(in[j + q]);
  for (; j < n; ++j) out[j] = std::sqrt(in[j]);
}

// out = 0.2 p(j) + p(j + 1) + 0.2 p(j + 2) for j < n - 2.
void threeTapsAhead(const double* __restrict p, double* __restrict out, int64_t n) {
  int64_t j = 0;
  for (; j + kBlock <= n - 2; j += kBlock)
    for (int64_t q = 0; q < kBlock; ++q)
      out[j + q] = 0.2 * p[j + q] + p[j + q + 1] + 0.2 * p[j + q + 2];
  for (; j < n - 2; ++j) out[j] = 0.2 * p[j] + p[j + 1] + 0.2 * p[j + 2];
}

// out = 0.2 f + f1 + 0.2 f2, element by element.
void threeTapsAcross(const double* __restrict f, const double* __restrict f1,
                     const double* __restrict f2, double* __restrict out, int64_t n) {
  int64_t j = 0;
  for (; j + kBlock <= n; j += kBlock)
    for (int64_t q = 0; q < kBlock; ++q) out[j + q] = 0.2 * f[j + q] + f1[j + q] + 0.2 * f2[j + q];
  for (; j < n; ++j) out[j] = 0.2 * f[j] + f1[j] + 0.2 * f2[j];
}

// Both fourth roots of the compression go through this one function, so that a zero power
// maps to exactly 0.
inline double fourthRoot(double v) { return std::sqrt(std::sqrt(v)); }

// a = scale ((off + a)^(1/4) - off^(1/4)), in place.
void compress(double* a, int64_t n, double off, double scale) {
  const double offRoot = fourthRoot(off);
  int64_t j = 0;
  for (; j + kBlock <= n; j += kBlock)
    for (int64_t q = 0; q < kBlock; ++q) a[j + q] = scale * (fourthRoot(off + a[j + q]) - offRoot);
  for (; j < n; ++j) a[j] = scale * (fourthRoot(off + a[j]) - offRoot);
}

// The image as it is built: one column per segment, bins 1 to N/2 in final row order.
//
// The two causal smoothing filters (taps 0.2, 1, 0.2 from a zero state) run down each column
// from the Nyquist row towards bin 1, and then along each row from the first segment to the
// last. In final row order the first is f(j) = 0.2 p(j) + p(j + 1) + 0.2 p(j + 2) (powers beyond
// the Nyquist row are 0), the second a(k) = 0.2 f(k) + f(k - 1) + 0.2 f(k - 2). Keeping the last
// two smoothed columns lets each image column be written once, as its segment is transformed.
class SmoothedPowerColumns {
 public:
  explicit SmoothedPowerColumns(int64_t rows)
      : rows_(rows), current_(rows), previous_(rows, 0.0), beforePrevious_(rows, 0.0) {}

  // Smooths the powers of the next segment across frequency and writes the time-smoothed
  // column into `out`; returns that column's largest value (NaN ignored, -Inf when none).
  double push(const std::vector<double>& power, double* out) {
    std::swap(beforePrevious_, previous_);
    std::swap(previous_, current_);
    const int64_t n = rows_;
    const double* p = power.data();
    double* f = current_.data();
    threeTapsAhead(p, f, n);
    if (n >= 2) f[n - 2] = 0.2 * p[n - 2] + p[n - 1];
    if (n >= 1) f[n - 1] = 0.2 * p[n - 1];
    threeTapsAcross(f, previous_.data(), beforePrevious_.data(), out, n);
    double peak = -std::numeric_limits<double>::infinity();
    for (int64_t j = 0; j < n; ++j) peak = out[j] > peak ? out[j] : peak;
    return peak;
  }

 private:
  int64_t rows_;
  std::vector<double> current_, previous_, beforePrevious_;
};

// The transform gives squared magnitudes: above about 1e154 they overflow and below about 1e-154
// they vanish. A segment whose largest sample lies outside [2^-400, 2^400] is scaled by 2^-e (e
// its binary exponent) before the transform, and the scale is undone on the results; a power of
// two scales exactly, so the magnitudes stay exact. Other segments are transformed as they are.
int extremeExponent(std::span<const double> segment) {
  double largest = 0;
  for (double v : segment) largest = std::max(largest, std::fabs(v));
  if (!std::isfinite(largest) || largest == 0) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent < -400 || exponent > 400 ? exponent : 0;
}

}  // namespace

namespace {

// Both images, or (withArray false) only the magnitudes, which then come back as the result.
rt::NumArray images(int resultCount, rt::NumArray* raw, const rt::NumArray& wave,
                    const rt::NumArray& segsize, const rt::NumArray& nlap,
                    const rt::NumArray& ntrans, bool withArray) {
  rt::Frame frame("spectrogram", "spectrogram");
  const int given = givenInputCount({&wave, &segsize, &nlap, &ntrans});
  frame.at(19);
  const double T = given < 4 ? 4.0 : ntrans.toDouble();
  frame.at(20);
  const double overlap = given < 3 ? 8.0 : nlap.toDouble();
  frame.at(21);
  const double S = given < 2 ? 128.0 : segsize.toDouble();

  frame.at(23);
  const int64_t r = wave.rows(), c = wave.cols();
  frame.at(24);
  frame.at(r < c ? 25 : 27);
  // Pre-emphasis, as a column of the signal's samples.
  const std::vector<double> emphasised =
      dsp::firFilter(std::vector<double>{1.0, -0.99}, wave.real());
  frame.at(30);
  const auto s = static_cast<int64_t>(emphasised.size());

  frame.at(31);
  if (!isPositiveWhole(S) || !isPositiveWhole(overlap) || !isPositiveWhole(T) ||
      std::fmod(S, overlap) != 0 || std::fmod(T * S, 2.0) != 0) {
    throw rt::Error(
        "spectrogram needs whole numbers: a segment size that is a multiple of the overlap "
        "factor, and an even transform length (ntrans times segsize).");
  }
  const auto segment = static_cast<int64_t>(S), lap = static_cast<int64_t>(overlap),
             factor = static_cast<int64_t>(T);
  const int64_t hop = segment / lap;
  // A signal shorter than one segment gives images without columns.
  const int64_t nsegs = std::max<int64_t>(0, s / hop - lap + 1);

  frame.at(32);
  const int64_t rows = factor * segment / 2;
  const double imageBytes = static_cast<double>(rows) * static_cast<double>(nsegs) * 8.0;
  rt::requireMemory(imageBytes, "the spectrogram image");
  rt::NumArray array = withArray ? rt::NumArray::zeros(rows, nsegs) : rt::NumArray();
  const bool wantRaw = resultCount > 1 || !withArray;
  rt::NumArray rawImage;
  if (wantRaw) {
    frame.at(44);
    rt::requireMemory((withArray ? 2 : 1) * imageBytes, "the spectrogram images");
    rawImage = rt::NumArray::zeros(rows, nsegs);
  }

  frame.at(33);
  std::vector<double> window(static_cast<size_t>(segment));
  for (int64_t n = 1; n <= segment; ++n) {
    window[n - 1] = 0.54 - 0.46 * std::cos(6.283185307179586 * static_cast<double>(n) /
                                           (static_cast<double>(segment) + 1.0));
  }

  frame.at(41);
  // One pass over the segments writes both images column by column: the magnitudes into raw,
  // the powers smoothed across frequency and time into array.
  double peak = -std::numeric_limits<double>::infinity();
  if (nsegs > 0) {
    dsp::PaddedFrameSpectrum transform(window, factor);
    SmoothedPowerColumns smoothed(rows);
    std::vector<double> power(static_cast<size_t>(rows)), scaled;
    double* image = withArray ? array.mutableReal().data() : nullptr;
    double* magnitudes = wantRaw ? rawImage.mutableReal().data() : nullptr;
    for (int64_t k = 0; k < nsegs; ++k) {
      std::span<const double> samples =
          std::span<const double>(emphasised)
              .subspan(static_cast<size_t>(k * hop), static_cast<size_t>(segment));
      const int exponent = extremeExponent(samples);
      if (exponent != 0) {
        scaled.resize(samples.size());
        for (size_t j = 0; j < samples.size(); ++j) scaled[j] = std::ldexp(samples[j], -exponent);
        samples = scaled;
      }
      transform.powers(samples, power);
      if (magnitudes != nullptr) {
        squareRoots(power.data(), magnitudes + k * rows, rows);
        if (exponent != 0) {
          for (int64_t j = 0; j < rows; ++j) {
            magnitudes[k * rows + j] = std::ldexp(magnitudes[k * rows + j], exponent);
          }
        }
      }
      if (image == nullptr) continue;
      // The smoothed image takes the powers at their true scale, where they may overflow or
      // vanish: its compression needs one scale for the whole image.
      if (exponent != 0) {
        for (double& p : power) p = std::ldexp(p, 2 * exponent);
      }
      const double columnPeak = smoothed.push(power, image + k * rows);
      peak = columnPeak > peak ? columnPeak : peak;
    }
    if (!withArray) return rawImage;

    // Compression: a fourth-root law with its offset 40 dB below the peak power, scaled so that
    // the peak becomes 255. The law is monotonic, so the compressed peak is the law at the peak.
    frame.at(60);
    const double off = 0.0001 * peak;
    frame.at(61);
    const double compressedPeak = fourthRoot(off + peak) - fourthRoot(off);
    frame.at(62);
    compress(array.mutableReal().data(), array.numel(), off, 255.0 / compressedPeak);
  }

  if (!withArray) return rawImage;
  if (wantRaw && raw != nullptr) *raw = std::move(rawImage);
  return array;
}

}  // namespace

rt::NumArray spectrogram(int resultCount, rt::NumArray* raw, const rt::NumArray& wave,
                         const rt::NumArray& segsize, const rt::NumArray& nlap,
                         const rt::NumArray& ntrans) {
  return images(resultCount, raw, wave, segsize, nlap, ntrans, true);
}

rt::NumArray spectrogramMagnitudes(const rt::NumArray& wave, const rt::NumArray& segsize,
                                   const rt::NumArray& nlap, const rt::NumArray& ntrans) {
  return images(2, nullptr, wave, segsize, nlap, ntrans, false);
}

const rt::Declaration spectrogramDeclaration{
    "spectrogram",    "spectrogram",  4, 2, 1, {"wave", "segsize", "nlap", "ntrans"},
    {"array", "raw"}, spectrogramBody};

}  // namespace utilities
