/*
 * Reduces a display grid to at most maxCols x maxRows cells for the screen. cellsShown picks the
 * rows and columns in view, ceilDiv sizes the blocks, and the loop keeps each block's largest
 * value. pooledCentres then gives the centres and widths of the reduced cells. Source and result
 * are both column-major, with grid.rows or out.rows values per column.
 */
#include "platform/qt/screen_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qtfront {
namespace {

struct Span {
  int64_t from = 0, count = 0;
};

// The indices whose centre lies in `shown`, widened by one on each side; all of them when none
// does (the caller's plot clips what lies outside).
Span cellsShown(const std::vector<double>& centres, gfx::Range shown) {
  // The shown range may come reversed, as on an inverted axis, so its ends are ordered first.
  const double lo = std::min(shown.low, shown.high), hi = std::max(shown.low, shown.high);
  int64_t first = -1, last = -1;
  for (size_t i = 0; i < centres.size(); ++i) {
    if (centres[i] >= lo && centres[i] <= hi) {
      if (first < 0) first = static_cast<int64_t>(i);
      last = static_cast<int64_t>(i);
    }
  }
  const auto n = static_cast<int64_t>(centres.size());
  if (first < 0) return {0, n};
  first = std::max<int64_t>(0, first - 1);
  last = std::min<int64_t>(n - 1, last + 1);
  return {first, last - first + 1};
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

struct Centres {
  double first, last, cell;
};

// Centres of the first and last pooled cell, evenly spaced `block` source cells apart, and the
// width of a pooled cell.
Centres pooledCentres(const std::vector<double>& centres, Span span, int64_t block, int64_t cells) {
  const double first = centres[static_cast<size_t>(span.from)];
  // A single cell has no spacing to measure, so its width is taken as 1.
  if (span.count == 1) return {first, first, 1};
  const double last = centres[static_cast<size_t>(span.from + span.count - 1)];
  const double step = (last - first) / static_cast<double>(span.count - 1);
  // The first pooled centre is the middle of its block: with step 1 and block 4 it lies 1.5 past
  // the first source centre, midway across cells 0 to 3. The last centre is spaced evenly from it,
  // even when the last block is partial.
  const double start = first + step * static_cast<double>(block - 1) / 2;
  return {start, start + step * static_cast<double>(block * (cells - 1)),
          std::fabs(step) * static_cast<double>(block)};
}

}  // namespace

ScreenGrid poolForScreen(const gfx::DisplayGrid& grid, gfx::Range shownX, gfx::Range shownY,
                         int64_t maxCols, int64_t maxRows) {
  ScreenGrid out;
  if (grid.rows <= 0 || grid.cols <= 0) return out;
  const Span rows = cellsShown(grid.y, shownY);
  const Span cols = cellsShown(grid.x, shownX);
  // With 1000 rows shown and maxRows 300, rowBlock is ceil(1000/300) = 4 and out.rows is
  // ceil(1000/4) = 250. The max with 1 keeps a zero or negative limit from dividing by zero.
  const int64_t rowBlock = ceilDiv(rows.count, std::max<int64_t>(1, maxRows));
  const int64_t colBlock = ceilDiv(cols.count, std::max<int64_t>(1, maxCols));
  out.rows = ceilDiv(rows.count, rowBlock);
  out.cols = ceilDiv(cols.count, colBlock);
  out.values.assign(static_cast<size_t>(out.rows * out.cols),
                    std::numeric_limits<double>::quiet_NaN());

  for (int64_t c = 0; c < cols.count; ++c) {
    const double* source = grid.values.data() + (cols.from + c) * grid.rows + rows.from;
    // Every source column in one block of colBlock columns writes to the same target column. acc
    // therefore starts from what earlier columns left there, and the NaN fill lets the first value
    // taken replace it.
    double* target = out.values.data() + (c / colBlock) * out.rows;
    for (int64_t cell = 0; cell < out.rows; ++cell) {
      const int64_t end = std::min(rows.count, (cell + 1) * rowBlock);
      double acc = target[cell];
      for (int64_t r = cell * rowBlock; r < end; ++r) {
        const double v = source[r];
        if (std::isnan(acc) || v > acc) acc = v;  // NaN only when the whole block is NaN
      }
      target[cell] = acc;
    }
  }
  const Centres x = pooledCentres(grid.x, cols, colBlock, out.cols);
  const Centres y = pooledCentres(grid.y, rows, rowBlock, out.rows);
  out.xFirst = x.first, out.xLast = x.last, out.xCell = x.cell;
  out.yFirst = y.first, out.yLast = y.last, out.yCell = y.cell;
  return out;
}

}  // namespace qtfront
