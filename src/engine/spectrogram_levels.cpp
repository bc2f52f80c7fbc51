#include "engine/spectrogram_levels.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/memory.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/log10_block.h"
#include "platform/signal/padded_spectrum.h"
#include "utilities/spectrogram.h"

namespace engine {
namespace {

using rt::NumArray;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 20 log10(2): the dB of one binary exponent of a magnitude.
constexpr double kDbPerExponent = 6.020599913279624;

// The band f0..f1 as 0-based rows first..last of an image of `rows` rows.
struct Band {
  int64_t first = 0, last = 0;
};

Band bandRows(const NumArray& f0, const NumArray& f1, int64_t rows, int64_t cols) {
  const int64_t first = rt::toIndex(f0);
  const double upper = std::floor(f1.toDouble());
  if (std::isnan(upper) || upper < static_cast<double>(first)) {
    throw rt::Error("The spectrogram band from " + rt::numberToText(f0.toDouble()) + " to " +
                        rt::numberToText(f1.toDouble()) + " Hz holds no rows of the image.",
                    rt::ErrorKind::Index);
  }
  const int64_t last = rt::toIndex(upper);
  if (last > rows) rt::throwIndex2(last, 1, rows, cols);
  return {first - 1, last - 1};
}

// The rows a pass image keeps: those its figures can draw while they show the band (the other
// rows count for the range and the colour limit of the image, but are not kept).
Band keptRows(Band band, int64_t rows, int64_t cols) {
  const auto [first, count] = gfx::imageRowsDrawn(
      rows, cols, {static_cast<double>(band.first + 1), static_cast<double>(band.last + 1)});
  return {first, first + count - 1};
}

// The level (dB of a magnitude) that the levels are kept relative to: that of a tone filling the
// binary range of the signal's largest sample in one windowed segment. The strongest bins then
// lie within some tens of dB of 0, where single precision holds a level to about 1e-6 dB,
// whether the signal is at full scale or at 1e-170.
double referenceLevel(const utilities::SpectrogramSegments& segments) {
  double largest = 0;
  for (double v : segments.emphasised) largest = std::max(largest, std::fabs(v));
  const int exponent = largest > 0 && std::isfinite(largest) ? std::ilogb(largest) + 1 : 0;
  double windowSum = 0;
  for (double w : segments.window) windowSum += w;
  return kDbPerExponent * exponent + 20 * std::log10(windowSum);
}

// What the image's range and colour limit need of one column.
struct ColumnSummary {
  double bandMax = -kInf;                 // largest in the band, NaN passed over
  bool bandAny = false;                   // whether the band held a value that is not NaN
  double lowest = kInf, highest = -kInf;  // finite values
  bool negInf = false, posInf = false;
};

// One thread's tools: its own transform, and buffers for the kept rows of a column.
struct Worker {
  dsp::PaddedFrameSpectrum spectrum;
  std::vector<double> power, logs;
};

// The largest finite power of the last transform over all bins 1 to N/2, the smallest that is
// finite and not 0, and whether 0 or infinity occur; NaN is passed over. Read along the runs, in
// no particular order.
struct PowerRange {
  double largest = -kInf, smallestPositive = kInf;
  bool zero = false, infinite = false;
};

// The largest and smallest of the powers of `count` complex values (NaN fails every comparison).
// Vectorised, four lanes with AVX2 where the processor has it.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void powerExtremes(const double* z, int64_t count, double& largest, double& smallest) {
  double high = largest, low = smallest;
#pragma omp simd reduction(max : high) reduction(min : low)
  for (int64_t k = 0; k < count; ++k) {
    const double p = z[2 * k] * z[2 * k] + z[2 * k + 1] * z[2 * k + 1];
    high = p > high ? p : high;
    low = p < low ? p : low;
  }
  largest = high;
  smallest = low;
}

PowerRange powerRange(const dsp::PaddedFrameSpectrum& spectrum) {
  const auto valuesOf = [&](const dsp::PaddedFrameSpectrum::Run& run) {
    return reinterpret_cast<const double*>(spectrum.output(run.transform) +
                                           (run.downward ? run.from - run.count + 1 : run.from));
  };
  // The common case first: the largest and smallest power (a power is never negative). Only when
  // they show a 0 below other powers, or an infinity, are the finite and positive ones sought
  // apart.
  double largest = -kInf, smallest = kInf;
  for (const auto& run : spectrum.runs())
    powerExtremes(valuesOf(run), run.count, largest, smallest);
  if (largest < kInf && (smallest > 0 || largest == 0)) {
    return {largest, smallest > 0 ? smallest : kInf, smallest == 0, false};
  }
  PowerRange range;
  for (const auto& run : spectrum.runs()) {
    const double* z = valuesOf(run);
    for (int64_t k = 0; k < run.count; ++k) {
      const double p = z[2 * k] * z[2 * k] + z[2 * k + 1] * z[2 * k + 1];
      if (p < kInf) range.largest = std::max(range.largest, p);
      if (p > 0 && p < kInf) range.smallestPositive = std::min(range.smallestPositive, p);
      range.zero = range.zero || p == 0;
      range.infinite = range.infinite || p == kInf;
    }
  }
  return range;
}

// Column k: the levels of the kept rows into `out`, and the column's summary. Only the kept rows
// are turned into levels: the levels are monotonic in the powers, so the range of the column's
// levels is the levels of its power range.
void levelsOfSegment(Worker& w, std::span<const double> segment, double reference, Band band,
                     Band kept, float* out, ColumnSummary& summary) {
  const int exponent = w.spectrum.transformScaled(segment);
  // 20 log10 of a magnitude is 10 log10 of its power; the powers come scaled by 2^(-2 exponent).
  const double shift = kDbPerExponent * exponent - reference;
  const int64_t count = kept.last - kept.first + 1;
  double* power = w.power.data();
  for (int64_t j = 0; j < count; ++j) power[j] = w.spectrum.scaledPower(kept.first + 1 + j);
  const PowerRange range = powerRange(w.spectrum);
  power[count] = range.smallestPositive;
  power[count + 1] = range.largest;
  dsp::log10Block({power, static_cast<size_t>(count + 2)}, w.logs);
  const double* logs = w.logs.data();
#pragma omp simd
  for (int64_t j = 0; j < count; ++j) out[j] = static_cast<float>(10.0 * logs[j] + shift);

  const auto level = [&](int64_t j) { return static_cast<float>(10.0 * logs[j] + shift); };
  summary.lowest = std::isfinite(range.smallestPositive) ? level(count) : kInf;
  summary.highest = range.largest > 0 ? level(count + 1) : -kInf;
  summary.negInf = range.zero;
  summary.posInf = range.infinite;
  for (int64_t i = band.first; i <= band.last; ++i) {
    const double v = out[i - kept.first];
    if (std::isnan(v)) continue;
    summary.bandMax = summary.bandAny ? std::max(summary.bandMax, v) : v;
    summary.bandAny = true;
  }
}

// The few values that decide the range and the colour limit of the elements (value + offset):
// adding the offset is monotonic, so the smallest and largest finite values, and whether the
// infinities occur, are all that matters.
struct ImageSummary {
  double lowest = kInf, highest = -kInf;
  bool negInf = false, posInf = false;

  // Each value that the elements can take at an extreme, offset; NaN where none.
  std::vector<double> extremes(double offset) const {
    std::vector<double> out;
    if (lowest <= highest) out.insert(out.end(), {lowest + offset, highest + offset});
    if (negInf) out.push_back(-kInf + offset);
    if (posInf) out.push_back(kInf + offset);
    return out;
  }
};

std::optional<gfx::Range> finiteRangeOf(const std::vector<double>& extremes) {
  double low = kInf, high = -kInf;
  for (double v : extremes) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (low > high) return std::nullopt;
  return gfx::Range{low, high};
}

// The smallest element with each -Inf counted as 0 and NaN passed over, rounded (halves away
// from zero); NaN when every element is NaN.
double lowestLevel(const std::vector<double>& extremes) {
  double low = kNaN;
  for (double v : extremes) {
    if (std::isnan(v)) continue;
    const double counted = v == -kInf ? 0.0 : v;
    low = std::isnan(low) ? counted : std::min(low, counted);
  }
  return std::round(low);
}

}  // namespace

int64_t keptRowCount(const NumArray& f0, const NumArray& f1, int64_t rows, int64_t cols) {
  try {
    const Band kept = keptRows(bandRows(f0, f1, rows, cols), rows, cols);
    return kept.last - kept.first + 1;
  } catch (const rt::Error&) {
    return rows;  // the pass refuses the band before it allocates anything
  }
}

PassLevels passLevels(rt::Frame& frame, int spectrogramLine, int bandLine, const NumArray& x,
                      double segsize, double nlap, double ntrans, const NumArray& f0,
                      const NumArray& f1, ImageMemory& memory, std::string_view title) {
  frame.at(spectrogramLine);
  utilities::SpectrogramSegments segments;
  {
    rt::Frame inner("spectrogram", "spectrogram");
    segments = utilities::spectrogramSegments(inner, x, segsize, nlap, ntrans);
  }
  const int64_t rows = segments.rows(), cols = segments.count;
  if (cols == 0) {
    throw rt::Error("The signal of \"" + std::string(title) + "\" has " +
                    std::to_string(x.numel()) + " samples, fewer than one segment of " +
                    rt::numberToText(segsize) + ": there is nothing to draw.");
  }
  frame.at(bandLine);
  const Band band = bandRows(f0, f1, rows, cols);
  const Band kept = keptRows(band, rows, cols);
  const int64_t keptCount = kept.last - kept.first + 1;

  frame.at(spectrogramLine);
  const int64_t needed = keptCount * cols;
  if (memory.values == nullptr || memory.values.use_count() > 1 || memory.capacity < needed) {
    memory = {};
    rt::requireMemory(static_cast<double>(needed) * sizeof(float), "the spectrogram image");
    memory.values = std::shared_ptr<float[]>(new float[static_cast<size_t>(needed)]);
    memory.capacity = needed;
  }

  // Every column on its own: the threads share nothing but the input and write disjoint columns,
  // and the summaries are combined in column order afterwards, so the image and its range are
  // the same on any number of threads. Nothing in the loop can throw.
  const double reference = referenceLevel(segments);
  const dsp::PaddedFrameSpectrum spectrum(segments.window, segments.factor);
  std::vector<Worker> workers(
      static_cast<size_t>(omp_get_max_threads()),
      Worker{spectrum, std::vector<double>(static_cast<size_t>(keptCount + 2)),
             std::vector<double>(static_cast<size_t>(keptCount + 2))});
  std::vector<ColumnSummary> summaries(static_cast<size_t>(cols));
  float* image = memory.values.get();
#pragma omp parallel for schedule(static)
  for (int64_t k = 0; k < cols; ++k) {
    levelsOfSegment(workers[static_cast<size_t>(omp_get_thread_num())], segments.segment(k),
                    reference, band, kept, image + k * keptCount,
                    summaries[static_cast<size_t>(k)]);
  }

  double bandMax = kNaN;
  ImageSummary whole;
  for (const ColumnSummary& c : summaries) {
    if (c.bandAny) bandMax = std::isnan(bandMax) ? c.bandMax : std::max(bandMax, c.bandMax);
    whole.lowest = std::min(whole.lowest, c.lowest);
    whole.highest = std::max(whole.highest, c.highest);
    whole.negInf = whole.negInf || c.negInf;
    whole.posInf = whole.posInf || c.posInf;
  }

  // Relative to the band's largest level: one offset. A silent band (-Inf) makes the levels
  // +Inf and NaN, as dividing by a zero maximum would; a band of NaN makes them NaN.
  auto levels = std::make_shared<gfx::CompactMatrix>();
  levels->rows = rows;
  levels->cols = cols;
  levels->firstRow = kept.first;
  levels->keptRows = keptCount;
  levels->values = memory.values;
  levels->offset = -bandMax;
  const std::vector<double> extremes = whole.extremes(levels->offset);
  levels->finiteRange = finiteRangeOf(extremes);
  PassLevels pass;
  pass.lowestLevel = lowestLevel(extremes);
  pass.image = std::move(levels);
  return pass;
}

}  // namespace engine
