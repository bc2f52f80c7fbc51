#include "platform/graphics/grid_data.h"

#include <algorithm>
#include <array>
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

namespace {

// The full data as the pooling reads it: column-major values of type T for rows firstRow ..
// firstRow + keptRows - 1 of each column (the others read as NaN), plus an offset that every
// element carries.
template <typename T>
struct FullData {
  const T* values;
  int64_t firstRow, keptRows;
  double offset;
};

// Pools the block [rowFrom, rowFrom + rowCount) x [colFrom, colFrom + colCount) of the full data
// into at most maxRows x maxCols cells, each the largest value of its block ignoring NaN.
// Adding the offset after pooling gives what pooling the elements would: the largest element of
// a block is its largest value plus the offset, and NaN and the infinities come out the same.
template <typename T>
DisplayGrid poolBlocks(FullData<T> data, const std::vector<double>& x, const std::vector<double>& y,
                       int64_t rowFrom, int64_t rowCount, int64_t colFrom, int64_t colCount,
                       int64_t maxRows, int64_t maxCols) {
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
  grid.values.resize(static_cast<size_t>(grid.rows * grid.cols));  // every cell written below

  // Block rows relative to rowFrom; those outside the kept band stay NaN. The display columns are
  // independent: they are pooled on all cores, each writing its own cells.
  const int64_t keptFrom = std::max<int64_t>(0, data.firstRow - rowFrom);
  const int64_t keptTo = std::min(rowCount, data.firstRow + data.keptRows - rowFrom);
  const int64_t shift = rowFrom - data.firstRow;  // block row r is kept row r + shift
#pragma omp parallel for schedule(static)
  for (int64_t cellCol = 0; cellCol < grid.cols; ++cellCol) {
    double* out = grid.values.data() + cellCol * grid.rows;
    const int64_t firstCol = cellCol * grid.colBlock;
    const int64_t lastCol = std::min(colCount, firstCol + grid.colBlock);
    for (int64_t cell = 0; cell < grid.rows; ++cell) {
      const int64_t begin = std::max(keptFrom, cell * grid.rowBlock);
      const int64_t end = std::min(keptTo, (cell + 1) * grid.rowBlock);
      double acc = kNaN;
      for (int64_t c = firstCol; c < lastCol; ++c) {
        const T* column = data.values + (colFrom + c) * data.keptRows;
        for (int64_t r = begin; r < end; ++r) {
          // NaN is passed over unless the whole block is NaN; minus infinity loses to any number.
          const double v = column[r + shift];
          if (std::isnan(acc) || v > acc) acc = v;
        }
      }
      out[cell] = acc + data.offset;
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

// The block of the full data that the shown ranges cover, pooled.
FullData<double> fullData(const rt::NumArray& values) {
  return {values.real().data(), 0, values.rows(), 0.0};
}
FullData<float> fullData(const CompactMatrix& values) {
  return {values.values.get(), values.firstRow, values.keptRows, values.offset};
}

// The cells of the full data that the shown ranges cover: first row, rows, first column, columns.
using Window = std::array<int64_t, 4>;

Window windowShown(const GridData& grid, Range shownX, Range shownY) {
  const auto [rowFrom, rowCount] = indicesShown(grid.y, shownY);
  const auto [colFrom, colCount] = indicesShown(grid.x, shownX);
  return {rowFrom, rowCount, colFrom, colCount};
}

template <typename T>
std::shared_ptr<const DisplayGrid> pool(FullData<T> data, const GridData& grid, Window w) {
  return std::make_shared<const DisplayGrid>(
      poolBlocks(data, grid.x, grid.y, w[0], w[1], w[2], w[3], kDisplayMaxRows, kDisplayMaxCols));
}

// The display grid made last from a compact matrix: the next drawing of the same matrix over the
// same coordinates and cells (a spectrogram's mesh after its image) shares it. Held weakly: it
// lives as long as a drawing keeps it.
struct LastCompactDisplay {
  std::weak_ptr<const CompactMatrix> matrix;
  std::vector<double> x, y;
  Window window{};
  std::weak_ptr<const DisplayGrid> display;
};

LastCompactDisplay& lastCompactDisplay() {
  static LastCompactDisplay last;
  return last;
}

std::shared_ptr<const DisplayGrid> poolCompact(const std::shared_ptr<const CompactMatrix>& matrix,
                                               const GridData& grid, Window window) {
  LastCompactDisplay& last = lastCompactDisplay();
  if (last.matrix.lock() == matrix && last.window == window && last.x == grid.x &&
      last.y == grid.y) {
    if (auto shared = last.display.lock()) return shared;
  }
  auto display = pool(fullData(*matrix), grid, window);
  last = LastCompactDisplay{matrix, grid.x, grid.y, window, display};
  return display;
}

// Coordinates checked, and the display made whole for small data; `small` says whether it was
// (otherwise the caller holds the full data until the drawing settles).
template <typename T>
GridData gridOf(const rt::NumArray& x, const rt::NumArray& y, FullData<T> data, int64_t rows,
                int64_t cols, std::optional<Range> range, std::string_view what, bool& small) {
  GridData grid;
  grid.rows = rows;
  grid.cols = cols;
  grid.x = coordinates(x, grid.cols, "x", what);
  grid.y = coordinates(y, grid.rows, "y", what);
  grid.finiteRange = range;
  small = grid.rows <= kDisplayMaxRows && grid.cols <= kDisplayMaxCols;
  if (small) {
    grid.display = pool(data, grid, {0, grid.rows, 0, grid.cols});
  }
  return grid;
}

}  // namespace

GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values,
                      std::string_view what) {
  values.require();
  if (!values.isReal()) {
    fail("An " + std::string(what) + " takes a real matrix of values; got " +
         (values.isComplex() ? "complex numbers." : "a value that holds no numbers."));
  }
  bool small = false;
  GridData grid = gridOf(x, y, fullData(values), values.rows(), values.cols(),
                         finiteRange(values.real()), what, small);
  if (!small) grid.pending = values;
  return grid;
}

GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y,
                      std::shared_ptr<const CompactMatrix> values, std::string_view what) {
  bool small = false;
  GridData grid =
      gridOf(x, y, fullData(*values), values->rows, values->cols, values->finiteRange, what, small);
  if (!small) grid.pending = std::move(values);
  return grid;
}

std::pair<int64_t, int64_t> rowsDrawn(int64_t rows, int64_t cols, Range shownY) {
  if (rows <= kDisplayMaxRows && cols <= kDisplayMaxCols) return {0, rows};
  std::vector<double> y(static_cast<size_t>(rows));
  for (int64_t r = 0; r < rows; ++r) y[static_cast<size_t>(r)] = static_cast<double>(r + 1);
  return indicesShown(y, shownY);
}

void refreshDisplay(GridData& grid, Range shownX, Range shownY) {
  if (!grid.holdsFullData()) return;
  const std::pair<Range, Range> shown{shownX, shownY};
  if (grid.displayMadeFor == shown) return;
  const Window window = windowShown(grid, shownX, shownY);
  if (const auto* full = std::get_if<rt::NumArray>(&grid.pending)) {
    grid.display = pool(fullData(*full), grid, window);
  } else {
    grid.display =
        poolCompact(std::get<std::shared_ptr<const CompactMatrix>>(grid.pending), grid, window);
  }
  grid.displayMadeFor = shown;
}

}  // namespace gfx::detail
