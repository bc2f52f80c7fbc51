#include "utilities/spectrogram.h"

#include <cmath>
#include <limits>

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

}  // namespace

int64_t spectrogramColumns(int64_t samples, int64_t segsize, int64_t nlap) {
  // A signal shorter than one segment gives images without columns.
  return std::max<int64_t>(0, samples / (segsize / nlap) - nlap + 1);
}

SpectrogramSegments spectrogramSegments(rt::Frame& frame, const rt::NumArray& wave, double S,
                                        double overlap, double T) {
  frame.at(23);
  const int64_t r = wave.rows(), c = wave.cols();
  frame.at(24);
  frame.at(r < c ? 25 : 27);
  SpectrogramSegments segments;
  segments.emphasised = dsp::firFilter(std::vector<double>{1.0, -0.99}, wave.real());
  frame.at(30);
  const auto s = static_cast<int64_t>(segments.emphasised.size());

  frame.at(31);
  if (!isPositiveWhole(S) || !isPositiveWhole(overlap) || !isPositiveWhole(T) ||
      std::fmod(S, overlap) != 0 || std::fmod(T * S, 2.0) != 0) {
    throw rt::Error(
        "spectrogram needs whole numbers: a segment size that is a multiple of the overlap "
        "factor, and an even transform length (ntrans times segsize).");
  }
  segments.size = static_cast<int64_t>(S);
  segments.factor = static_cast<int64_t>(T);
  const auto lap = static_cast<int64_t>(overlap);
  segments.hop = segments.size / lap;
  segments.count = spectrogramColumns(s, segments.size, lap);

  frame.at(33);
  segments.window.resize(static_cast<size_t>(segments.size));
  for (int64_t n = 1; n <= segments.size; ++n) {
    segments.window[n - 1] = 0.54 - 0.46 * std::cos(6.283185307179586 * static_cast<double>(n) /
                                                    (static_cast<double>(segments.size) + 1.0));
  }
  return segments;
}

rt::NumArray spectrogram(int resultCount, rt::NumArray* raw, const rt::NumArray& wave,
                         const rt::NumArray& segsize, const rt::NumArray& nlap,
                         const rt::NumArray& ntrans) {
  rt::Frame frame("spectrogram", "spectrogram");
  const int given = givenInputCount({&wave, &segsize, &nlap, &ntrans});
  frame.at(19);
  const double T = given < 4 ? 4.0 : ntrans.toDouble();
  frame.at(20);
  const double overlap = given < 3 ? 8.0 : nlap.toDouble();
  frame.at(21);
  const double S = given < 2 ? 128.0 : segsize.toDouble();
  const SpectrogramSegments segments = spectrogramSegments(frame, wave, S, overlap, T);
  const int64_t rows = segments.rows(), nsegs = segments.count;

  frame.at(32);
  const double imageBytes = static_cast<double>(rows) * static_cast<double>(nsegs) * 8.0;
  rt::requireMemory(imageBytes, "the spectrogram image");
  rt::NumArray array = rt::NumArray::zeros(rows, nsegs);
  const bool wantRaw = resultCount > 1;
  rt::NumArray rawImage;
  if (wantRaw) {
    frame.at(44);
    rt::requireMemory(2 * imageBytes, "the spectrogram images");
    rawImage = rt::NumArray::zeros(rows, nsegs);
  }

  frame.at(41);
  // One pass over the segments writes both images column by column: the magnitudes into raw,
  // the powers smoothed across frequency and time into array.
  if (nsegs > 0) {
    dsp::PaddedFrameSpectrum transform(segments.window, segments.factor);
    SmoothedPowerColumns smoothed(rows);
    std::vector<double> power(static_cast<size_t>(rows));
    double* image = array.mutableReal().data();
    double* magnitudes = wantRaw ? rawImage.mutableReal().data() : nullptr;
    double peak = -std::numeric_limits<double>::infinity();
    for (int64_t k = 0; k < nsegs; ++k) {
      // The powers come scaled by 2^(-2e): the magnitudes are scaled back exactly (a power of
      // two), so they hold for frames of any magnitude; the smoothed image takes the powers as
      // they are.
      const int exponent = transform.scaledPowers(segments.segment(k), power);
      if (magnitudes != nullptr) {
        double* column = magnitudes + k * rows;
        squareRoots(power.data(), column, rows);
        dsp::scaleByPowerOfTwo({column, static_cast<size_t>(rows)}, exponent);
      }
      dsp::scaleByPowerOfTwo(power, 2 * exponent);
      const double columnPeak = smoothed.push(power, image + k * rows);
      peak = columnPeak > peak ? columnPeak : peak;
    }

    // Compression: a fourth-root law with its offset 40 dB below the peak power, scaled so that
    // the peak becomes 255. The law is monotonic, so the compressed peak is the law at the peak.
    frame.at(60);
    const double off = 0.0001 * peak;
    frame.at(61);
    const double compressedPeak = fourthRoot(off + peak) - fourthRoot(off);
    frame.at(62);
    compress(array.mutableReal().data(), array.numel(), off, 255.0 / compressedPeak);
  }

  if (wantRaw && raw != nullptr) *raw = std::move(rawImage);
  return array;
}

const rt::Declaration spectrogramDeclaration{
    "spectrogram",    "spectrogram",  4, 2, 1, {"wave", "segsize", "nlap", "ntrans"},
    {"array", "raw"}, spectrogramBody};

}  // namespace utilities
