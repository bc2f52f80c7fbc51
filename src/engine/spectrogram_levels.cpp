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

// The windows of a pass image that its figures can show. The image figure shows the band once
// "YLim" is set to it, every column ("XLimMode" keeps the automatic x limits, which take in all
// cells), and before that the whole image; the mesh figure's axis limits show the band over
// [0, the last column's time], every column again. The model keeps the whole of a small image,
// so that its band's window is the whole one.
struct PassWindows {
  gfx::GridWindow band, whole;
};

PassWindows passWindows(Band band, int64_t rows, int64_t cols) {
  const auto [first, count] = gfx::imageRowsDrawn(
      rows, cols, {static_cast<double>(band.first + 1), static_cast<double>(band.last + 1)});
  return {{first, count, 0, cols}, {0, rows, 0, cols}};
}

int64_t cellCount(gfx::GridWindow window) {
  const gfx::DisplayGrid layout = gfx::displayLayout(window);
  return layout.rows * layout.cols;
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

// What the image's range and colour limit need of a run of columns.
struct ColumnSummary {
  double bandMax = -kInf;                 // largest in the band, NaN passed over
  bool bandAny = false;                   // whether the band held a value that is not NaN
  double lowest = kInf, highest = -kInf;  // finite values
  bool negInf = false, posInf = false;
};

// One thread's tools: its own transform, and buffers for one column.
struct Worker {
  dsp::PaddedFrameSpectrum spectrum;
  std::vector<double> powers;             // bins 1 to N/2, scaled
  std::vector<double> kept, keptLogs;     // the band grid's rows, then two more (see poolSegment)
  std::vector<float> levels;              // the band grid's rows, or the whole grid's cells
  std::vector<double> blocks, blockLogs;  // the largest power of each row of the whole grid
};

// The largest finite power of a column, the smallest that is finite and not 0, and whether 0 or
// infinity occur; NaN is passed over.
struct PowerRange {
  double largest = -kInf, smallestPositive = kInf;
  bool zero = false, infinite = false;
};

// The range of a column's powers from their largest and smallest (a power is never negative):
// only when these show a 0 below other powers, or an infinity, are the finite and positive ones
// sought apart.
PowerRange powerRange(double largest, double smallest, const std::vector<double>& powers) {
  if (largest < kInf && (smallest > 0 || largest == 0)) {
    return {largest, smallest > 0 ? smallest : kInf, smallest == 0, false};
  }
  PowerRange range;
  for (double p : powers) {
    if (p < kInf) range.largest = std::max(range.largest, p);
    if (p > 0 && p < kInf) range.smallestPositive = std::min(range.smallestPositive, p);
    range.zero = range.zero || p == 0;
    range.infinite = range.infinite || p == kInf;
  }
  return range;
}

// `cell` takes `v` when v is larger, NaN passed over unless every value is NaN, minus infinity
// losing to any number: the display's pooling.
inline double pooled(double cell, double v) { return std::isnan(cell) || v > cell ? v : cell; }

// Pools `count` values into as many cells, one each.
void poolEach(const float* values, int64_t count, double* cells) {
#pragma omp simd
  for (int64_t i = 0; i < count; ++i) cells[i] = pooled(cells[i], values[i]);
}

// The largest power of each block of `block` rows (the last may be shorter), NaN only where the
// whole block is NaN: the level of that power is the largest level of the block, since the levels
// rise with the powers. Four running maxima per block, so that a block does not wait for each of
// its comparisons in turn; vectorised with AVX2 where the processor has it.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void blockMaxima(const double* powers, int64_t count, int64_t block, double* out) {
  constexpr int kLanes = 4;
  const int64_t blocks = (count + block - 1) / block;
  for (int64_t b = 0; b < blocks; ++b) {
    const double* p = powers + b * block;
    const int64_t n = std::min(block, count - b * block);
    // Powers are never negative: a maximum that stays at minus infinity saw nothing but NaN.
    double lane[kLanes] = {-kInf, -kInf, -kInf, -kInf};
    int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      for (int j = 0; j < kLanes; ++j) lane[j] = p[i + j] > lane[j] ? p[i + j] : lane[j];
    }
    for (; i < n; ++i) lane[0] = p[i] > lane[0] ? p[i] : lane[0];
    const double low = std::max(lane[0], lane[1]), high = std::max(lane[2], lane[3]);
    const double largest = std::max(low, high);
    out[b] = largest == -kInf ? kNaN : largest;
  }
}

// One segment: its levels pooled into the cells of one column of the band's grid (`bandCells`)
// and, when there is one, of the whole image's grid (`wholeCells`), and its summary merged into
// `summary`. Only the band grid's rows are turned into levels one by one, the whole image's cells
// from their largest powers; the range of the column's levels is the levels of its power range.
// The levels are relative to `reference`, the band's maximum being taken off the cells at the
// end.
void poolSegment(Worker& w, std::span<const double> segment, double reference, Band band,
                 const gfx::DisplayGrid& bandGrid, double* bandCells,
                 const gfx::DisplayGrid* wholeGrid, double* wholeCells, ColumnSummary& summary) {
  double largest = 0, smallest = 0;
  const int exponent = w.spectrum.scaledPowers(segment, w.powers, largest, smallest);
  // 20 log10 of a magnitude is 10 log10 of its power; the powers come scaled by 2^(-2 exponent).
  const double shift = kDbPerExponent * exponent - reference;
  const int64_t first = bandGrid.rowFrom, count = bandGrid.rowCount;
  double* kept = w.kept.data();
  std::copy_n(w.powers.data() + first, count, kept);
  const PowerRange range = powerRange(largest, smallest, w.powers);
  kept[count] = range.smallestPositive;
  kept[count + 1] = range.largest;
  dsp::log10Block({kept, static_cast<size_t>(count + 2)}, w.keptLogs);
  const double* logs = w.keptLogs.data();
  float* levels = w.levels.data();
#pragma omp simd
  for (int64_t j = 0; j < count; ++j) levels[j] = static_cast<float>(10.0 * logs[j] + shift);

  const auto level = [&](int64_t j) { return static_cast<float>(10.0 * logs[j] + shift); };
  if (std::isfinite(range.smallestPositive)) {
    summary.lowest = std::min(summary.lowest, static_cast<double>(level(count)));
  }
  if (range.largest > 0) {
    summary.highest = std::max(summary.highest, static_cast<double>(level(count + 1)));
  }
  summary.negInf = summary.negInf || range.zero;
  summary.posInf = summary.posInf || range.infinite;
  double bandMax = summary.bandMax;
  bool bandAny = summary.bandAny;
  for (int64_t i = band.first; i <= band.last; ++i) {
    const double v = levels[i - first];
    if (std::isnan(v)) continue;
    bandMax = bandAny ? std::max(bandMax, v) : v;
    bandAny = true;
  }
  summary.bandMax = bandMax;
  summary.bandAny = bandAny;
  if (bandGrid.rowBlock == 1) {
    poolEach(levels, count, bandCells);
  } else {
    for (int64_t cell = 0; cell < bandGrid.rows; ++cell) {
      const int64_t end = std::min(count, (cell + 1) * bandGrid.rowBlock);
      for (int64_t j = cell * bandGrid.rowBlock; j < end; ++j) {
        bandCells[cell] = pooled(bandCells[cell], levels[j]);
      }
    }
  }

  if (wholeGrid == nullptr) return;
  blockMaxima(w.powers.data(), static_cast<int64_t>(w.powers.size()), wholeGrid->rowBlock,
              w.blocks.data());
  dsp::log10Block(w.blocks, w.blockLogs);
  const double* blockLogs = w.blockLogs.data();
  float* blockLevels = w.levels.data();  // the band's levels are pooled already
  const int64_t cells = wholeGrid->rows;
#pragma omp simd
  for (int64_t cell = 0; cell < cells; ++cell) {
    blockLevels[cell] = static_cast<float>(10.0 * blockLogs[cell] + shift);
  }
  poolEach(blockLevels, cells, wholeCells);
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

PassCells passCells(const NumArray& f0, const NumArray& f1, int64_t rows, int64_t cols) {
  PassCells cells{cellCount({0, rows, 0, cols}), 0};
  try {
    const PassWindows shown = passWindows(bandRows(f0, f1, rows, cols), rows, cols);
    if (shown.band != shown.whole) cells = {cellCount(shown.band), cellCount(shown.whole)};
  } catch (const rt::Error&) {
    // The pass refuses the band before it allocates anything.
  }
  return cells;
}

PassLevels passLevels(rt::Frame& frame, int spectrogramLine, int bandLine, const NumArray& x,
                      double segsize, double nlap, double ntrans, const NumArray& f0,
                      const NumArray& f1, std::string_view title) {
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
  const PassWindows windows = passWindows(band, rows, cols);

  // The grids, before any column is computed: the band's, and the whole image's when that is
  // another (both take every column, so their cells split the columns alike).
  frame.at(spectrogramLine);
  const bool wholeApart = windows.band != windows.whole;
  const auto makeGrid = [](gfx::GridWindow window) {
    auto grid = std::make_shared<gfx::DisplayGrid>(gfx::displayLayout(window));
    grid->values.resize(static_cast<size_t>(grid->rows * grid->cols));  // every cell written below
    return grid;
  };
  const double cells = static_cast<double>(cellCount(windows.band)) +
                       (wholeApart ? static_cast<double>(cellCount(windows.whole)) : 0.0);
  rt::requireMemory(cells * sizeof(double), "the spectrogram display");
  const std::shared_ptr<gfx::DisplayGrid> bandGrid = makeGrid(windows.band);
  const std::shared_ptr<gfx::DisplayGrid> wholeGrid =
      wholeApart ? makeGrid(windows.whole) : nullptr;

  // Every display column on its own: the threads share nothing but the input and write disjoint
  // cells, and the summaries are combined in order afterwards, so the grids and the range are the
  // same on any number of threads. Nothing in the loop can throw.
  const double reference = referenceLevel(segments);
  const int64_t keptCount = windows.band.rowCount, wholeRows = wholeApart ? wholeGrid->rows : 0;
  const dsp::PaddedFrameSpectrum spectrum(segments.window, segments.factor);
  std::vector<Worker> workers(
      static_cast<size_t>(omp_get_max_threads()),
      Worker{spectrum, std::vector<double>(static_cast<size_t>(rows)),
             std::vector<double>(static_cast<size_t>(keptCount + 2)),
             std::vector<double>(static_cast<size_t>(keptCount + 2)),
             std::vector<float>(static_cast<size_t>(std::max(keptCount, wholeRows))),
             std::vector<double>(static_cast<size_t>(wholeRows)),
             std::vector<double>(static_cast<size_t>(wholeRows))});
  const int64_t cellCols = bandGrid->cols, colBlock = bandGrid->colBlock;
  std::vector<ColumnSummary> summaries(static_cast<size_t>(cellCols));
#pragma omp parallel for schedule(static)
  for (int64_t cellCol = 0; cellCol < cellCols; ++cellCol) {
    Worker& w = workers[static_cast<size_t>(omp_get_thread_num())];
    double* bandCells = bandGrid->values.data() + cellCol * bandGrid->rows;
    std::fill_n(bandCells, bandGrid->rows, kNaN);
    double* wholeCells = nullptr;
    if (wholeApart) {
      wholeCells = wholeGrid->values.data() + cellCol * wholeGrid->rows;
      std::fill_n(wholeCells, wholeGrid->rows, kNaN);
    }
    const int64_t end = std::min(cols, (cellCol + 1) * colBlock);
    for (int64_t k = cellCol * colBlock; k < end; ++k) {
      poolSegment(w, segments.segment(k), reference, band, *bandGrid, bandCells, wholeGrid.get(),
                  wholeCells, summaries[static_cast<size_t>(cellCol)]);
    }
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
  const double offset = -bandMax;
  auto image = std::make_shared<gfx::ReducedImage>();
  image->rows = rows;
  image->cols = cols;
  image->grids.push_back(bandGrid);
  if (wholeApart) image->grids.push_back(wholeGrid);
  for (const auto& grid : image->grids) {
    double* values = grid->values.data();
    const auto count = static_cast<int64_t>(grid->values.size());
#pragma omp parallel for simd schedule(static)
    for (int64_t i = 0; i < count; ++i) values[i] += offset;
  }
  const std::vector<double> extremes = whole.extremes(offset);
  image->finiteRange = finiteRangeOf(extremes);
  PassLevels pass;
  pass.lowestLevel = lowestLevel(extremes);
  pass.image = std::move(image);
  return pass;
}

}  // namespace engine
