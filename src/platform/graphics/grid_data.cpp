#include "platform/graphics/grid_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/graphics/store.h"
#include "platform/runtime/memory.h"

namespace gfx::detail {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> coordinates(const rt::NumArray& given, int64_t count, std::string_view axis,
                                std::string_view what) {
  given.require();
  std::vector<double> out(static_cast<size_t>(count));
  if (given.isEmpty()) {
    for (int64_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = static_cast<double>(i + 1);
    return out;
  }
  if (!given.isReal()) {
    fail("The " + std::string(axis) + " values of an " + std::string(what) +
         " must be real numbers.");
  }
  const auto values = given.real();
  if (given.numel() == count) return {values.begin(), values.end()};
  if (given.numel() == 2) {
    for (int64_t i = 0; i < count; ++i) {
      const double t = count == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1);
      out[static_cast<size_t>(i)] = values[0] + (values[1] - values[0]) * t;
    }
    return out;
  }
  fail("The " + std::string(axis) + " values of an " + std::string(what) + " must be one per " +
       (axis == "x" ? "column" : "row") + " (" + std::to_string(count) +
       ") or the first and the last; got " + std::to_string(given.numel()) + ".");
}

// The indices whose coordinate lies in `shown`, widened by one either side; all when none does.
std::pair<int64_t, int64_t> indicesShown(const std::vector<double>& coords, Range shown) {
  const double lo = std::min(shown.low, shown.high), hi = std::max(shown.low, shown.high);
  int64_t first = -1, last = -1;
  for (size_t i = 0; i < coords.size(); ++i) {
    if (coords[i] >= lo && coords[i] <= hi) {
      if (first < 0) first = static_cast<int64_t>(i);
      last = static_cast<int64_t>(i);
    }
  }
  const auto count = static_cast<int64_t>(coords.size());
  if (first < 0) return {0, count};
  first = std::max<int64_t>(0, first - 1);
  last = std::min<int64_t>(count - 1, last + 1);
  return {first, last - first + 1};
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

std::optional<Range> finiteRange(std::span<const double> values) {
  // Spectrogram images hold hundreds of millions of values: four running pairs and no branch
  // per value keep this near memory speed. v - v is 0 exactly for finite v (NaN otherwise).
  constexpr size_t kLanes = 4;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double lo[kLanes] = {kInf, kInf, kInf, kInf};
  double hi[kLanes] = {-kInf, -kInf, -kInf, -kInf};
  const double* p = values.data();
  const size_t n = values.size();
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (size_t k = 0; k < kLanes; ++k) {
      const double v = p[i + k];
      const bool finite = (v - v) == 0;
      const double low = finite ? v : kInf, high = finite ? v : -kInf;
      lo[k] = low < lo[k] ? low : lo[k];
      hi[k] = high > hi[k] ? high : hi[k];
    }
  }
  for (; i < n; ++i) {
    if ((p[i] - p[i]) == 0) {
      lo[0] = std::min(lo[0], p[i]);
      hi[0] = std::max(hi[0], p[i]);
    }
  }
  for (size_t k = 1; k < kLanes; ++k) {
    lo[0] = std::min(lo[0], lo[k]);
    hi[0] = std::max(hi[0], hi[k]);
  }
  if (lo[0] > hi[0]) return std::nullopt;
  return Range{lo[0], hi[0]};
}

std::optional<Range> valueExtent(const std::vector<double>& values) { return finiteRange(values); }

std::optional<Range> cellExtent(const std::vector<double>& centres) {
  const auto range = finiteRange(centres);
  if (!range) return std::nullopt;
  const double step =
      centres.size() >= 2 && std::isfinite(centres.front()) && std::isfinite(centres.back())
          ? std::fabs(centres.back() - centres.front()) / static_cast<double>(centres.size() - 1)
          : 1.0;
  const double half = (step > 0 ? step : 1.0) / 2;
  return Range{range->low - half, range->high + half};
}

DisplayGrid poolBlocks(std::span<const double> data, int64_t rows, const std::vector<double>& x,
                       const std::vector<double>& y, int64_t rowFrom, int64_t rowCount,
                       int64_t colFrom, int64_t colCount, int64_t maxRows, int64_t maxCols) {
  DisplayGrid grid;
  grid.rowFrom = rowFrom;
  grid.colFrom = colFrom;
  if (rowCount <= 0 || colCount <= 0) return grid;
  grid.rowBlock = ceilDiv(rowCount, maxRows);
  grid.colBlock = ceilDiv(colCount, maxCols);
  grid.rows = ceilDiv(rowCount, grid.rowBlock);
  grid.cols = ceilDiv(colCount, grid.colBlock);
  rt::requireMemory(static_cast<double>(grid.rows * grid.cols) * sizeof(double),
                    "the display copy of an image");
  grid.values.assign(static_cast<size_t>(grid.rows * grid.cols), kNaN);

  for (int64_t c = 0; c < colCount; ++c) {
    const double* column = data.data() + (colFrom + c) * rows + rowFrom;
    double* out = grid.values.data() + (c / grid.colBlock) * grid.rows;
    for (int64_t cell = 0; cell < grid.rows; ++cell) {
      const int64_t end = std::min(rowCount, (cell + 1) * grid.rowBlock);
      double acc = out[cell];
      for (int64_t r = cell * grid.rowBlock; r < end; ++r) {
        // NaN is passed over unless the whole block is NaN; minus infinity loses to any number.
        const double v = column[r];
        if (std::isnan(acc) || v > acc) acc = v;
      }
      out[cell] = acc;
    }
  }

  auto centres = [](const std::vector<double>& coords, int64_t from, int64_t count, int64_t block,
                    int64_t cells) {
    std::vector<double> out(static_cast<size_t>(cells));
    for (int64_t k = 0; k < cells; ++k) {
      const int64_t first = from + k * block;
      const int64_t last = std::min(from + count, first + block) - 1;
      out[static_cast<size_t>(k)] =
          (coords[static_cast<size_t>(first)] + coords[static_cast<size_t>(last)]) / 2;
    }
    return out;
  };
  grid.x = centres(x, colFrom, colCount, grid.colBlock, grid.cols);
  grid.y = centres(y, rowFrom, rowCount, grid.rowBlock, grid.rows);
  return grid;
}

GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values,
                      std::string_view what) {
  values.require();
  if (!values.isReal()) {
    fail("An " + std::string(what) + " takes a real matrix of values; got " +
         (values.isComplex() ? "complex numbers." : "a value that holds no numbers."));
  }
  GridData grid;
  grid.rows = values.rows();
  grid.cols = values.cols();
  grid.x = coordinates(x, grid.cols, "x", what);
  grid.y = coordinates(y, grid.rows, "y", what);
  const auto data = values.real();
  grid.finiteRange = finiteRange(data);
  if (grid.rows <= kDisplayMaxRows && grid.cols <= kDisplayMaxCols) {
    grid.display = poolBlocks(data, grid.rows, grid.x, grid.y, 0, grid.rows, 0, grid.cols,
                              kDisplayMaxRows, kDisplayMaxCols);
  } else {
    grid.pending = values;
  }
  return grid;
}

void refreshDisplay(GridData& grid, Range shownX, Range shownY) {
  if (grid.pending.isEmpty()) return;
  const std::pair<Range, Range> shown{shownX, shownY};
  if (grid.displayMadeFor == shown) return;
  const auto [rowFrom, rowCount] = indicesShown(grid.y, shownY);
  const auto [colFrom, colCount] = indicesShown(grid.x, shownX);
  grid.display = poolBlocks(grid.pending.real(), grid.rows, grid.x, grid.y, rowFrom, rowCount,
                            colFrom, colCount, kDisplayMaxRows, kDisplayMaxCols);
  grid.displayMadeFor = shown;
}

}  // namespace gfx::detail
