/*
 * Builds the display copies that images and surfaces are drawn from. makeGridData checks the
 * coordinates and finds the finite value range. When the matrix fits the display limits, it pools
 * the whole matrix at once. Otherwise it keeps the full data, or the reduced image, in `pending`.
 * refreshDisplay later pools just the window the axes show and remembers which shown ranges that
 * copy was made for. For a reduced image, the display comes from grids already pooled by its
 * maker: placed gives them centres and gridFor picks the one that suits the window.
 */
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

// An empty value gives 1 to count. Exactly count values are taken as they are. Two values are
// spread evenly from first to last: count 5 with [0, 1] gives 0, 0.25, 0.5, 0.75, 1, and count 1
// gives the first value. Any other length is refused.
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
  // The shown ends may come in either order. Example: coordinates 1 to 10 with shown [3.5, 6.2]
  // match indices 3 to 5, widened to 2 to 6, giving {2, 5}.
  const double lo = std::min(shown.low, shown.high), hi = std::max(shown.low, shown.high);
  int64_t first = -1, last = -1;
  for (size_t i = 0; i < coords.size(); ++i) {
    if (coords[i] >= lo && coords[i] <= hi) {
      if (first < 0) first = static_cast<int64_t>(i);
      last = static_cast<int64_t>(i);
    }
  }
  const auto count = static_cast<int64_t>(coords.size());
  // A shown range that falls between two coordinates, or outside all of them, gives every index.
  if (first < 0) return {0, count};
  first = std::max<int64_t>(0, first - 1);
  last = std::min<int64_t>(count - 1, last + 1);
  return {first, last - first + 1};
}

// Only for positive a and b: ceilDiv(5000, 2048) = 3.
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
      // Infinities also fail this test, because inf - inf is NaN, so only finite values count.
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
  // Empty input, or input with no finite value, leaves lo at +inf above hi at -inf.
  if (lo[0] > hi[0]) return std::nullopt;
  return Range{lo[0], hi[0]};
}

std::optional<Range> valueExtent(const std::vector<double>& values) { return finiteRange(values); }

std::optional<Range> cellExtent(const std::vector<double>& centres) {
  const auto range = finiteRange(centres);
  if (!range) return std::nullopt;
  // The step is the mean spacing from first to last centre; with fewer than two centres or a
  // non-finite end, it is 1.
  const double step =
      centres.size() >= 2 && std::isfinite(centres.front()) && std::isfinite(centres.back())
          ? std::fabs(centres.back() - centres.front()) / static_cast<double>(centres.size() - 1)
          : 1.0;
  // Equal centres give a step of 0, and 1 is used instead. Example: centres 1, 2, 3 give step 1
  // and the extent [0.5, 3.5].
  const double half = (step > 0 ? step : 1.0) / 2;
  return Range{range->low - half, range->high + half};
}

DisplayGrid gridLayout(GridWindow window) {
  DisplayGrid grid;
  grid.rowFrom = window.rowFrom;
  grid.colFrom = window.colFrom;
  grid.rowCount = window.rowCount;
  grid.colCount = window.colCount;
  // An empty window keeps the default block sizes and cell counts.
  if (window.rowCount <= 0 || window.colCount <= 0) return grid;
  // Each block size is the smallest that keeps the cell count within the limit: 5000 rows with a
  // limit of 2048 give blocks of 3 and ceil(5000 / 3) = 1667 cells.
  grid.rowBlock = ceilDiv(window.rowCount, kDisplayMaxRows);
  grid.colBlock = ceilDiv(window.colCount, kDisplayMaxCols);
  grid.rows = ceilDiv(window.rowCount, grid.rowBlock);
  grid.cols = ceilDiv(window.colCount, grid.colBlock);
  return grid;
}

namespace {

// The centre of each block of `block` coordinates from `from` on (the last one may be shorter).
std::vector<double> blockCentres(const std::vector<double>& coords, int64_t from, int64_t count,
                                 int64_t block, int64_t cells) {
  std::vector<double> out(static_cast<size_t>(cells));
  for (int64_t k = 0; k < cells; ++k) {
    const int64_t first = from + k * block;
    // The last block is cut at from + count. Example: coordinates 1 to 5, block 2, 3 cells give
    // centres 1.5, 3.5 and 5.
    const int64_t last = std::min(from + count, first + block) - 1;
    out[static_cast<size_t>(k)] =
        (coords[static_cast<size_t>(first)] + coords[static_cast<size_t>(last)]) / 2;
  }
  return out;
}

void placeCentres(DisplayGrid& grid, const std::vector<double>& x, const std::vector<double>& y) {
  grid.x = blockCentres(x, grid.colFrom, grid.colCount, grid.colBlock, grid.cols);
  grid.y = blockCentres(y, grid.rowFrom, grid.rowCount, grid.rowBlock, grid.rows);
}

// Pools `window` of the full data (column-major, rows x cols) into at most kDisplayMaxRows x
// kDisplayMaxCols cells, each the largest value of its block ignoring NaN.
DisplayGrid poolBlocks(const double* data, int64_t rows, const std::vector<double>& x,
                       const std::vector<double>& y, GridWindow window) {
  DisplayGrid grid = gridLayout(window);
  // The memory check comes before the display buffer is allocated.
  rt::requireMemory(static_cast<double>(grid.rows * grid.cols) * sizeof(double),
                    "the display copy of an image");
  grid.values.resize(static_cast<size_t>(grid.rows * grid.cols));  // every cell written below
  // The display columns are independent: they are pooled on all cores, each writing its own cells.
#pragma omp parallel for schedule(static)
  for (int64_t cellCol = 0; cellCol < grid.cols; ++cellCol) {
    // The display is column-major: column cellCol of the display starts at cellCol * grid.rows.
    double* out = grid.values.data() + cellCol * grid.rows;
    const int64_t firstCol = cellCol * grid.colBlock;
    const int64_t lastCol = std::min(window.colCount, firstCol + grid.colBlock);
    for (int64_t cell = 0; cell < grid.rows; ++cell) {
      const int64_t begin = cell * grid.rowBlock;
      const int64_t end = std::min(window.rowCount, begin + grid.rowBlock);
      double acc = kNaN;
      for (int64_t c = firstCol; c < lastCol; ++c) {
        // Column window.colFrom + c of the full matrix, starting at row window.rowFrom; `rows` is
        // the full matrix's column length, and r counts rows within the window.
        const double* column = data + (window.colFrom + c) * rows + window.rowFrom;
        for (int64_t r = begin; r < end; ++r) {
          // NaN is passed over unless the whole block is NaN; minus infinity loses to any number.
          const double v = column[r];
          // Starting from NaN, the first value is taken. After that, a NaN value never wins v >
          // acc: a block {NaN, 2, 5} gives NaN, then 2, then 5.
          if (std::isnan(acc) || v > acc) acc = v;
        }
      }
      out[cell] = acc;
    }
  }
  placeCentres(grid, x, y);
  return grid;
}

GridWindow windowShown(const GridData& grid, Range shownX, Range shownY) {
  // Rows come from the y coordinates and columns from the x coordinates.
  const auto [rowFrom, rowCount] = indicesShown(grid.y, shownY);
  const auto [colFrom, colCount] = indicesShown(grid.x, shownX);
  return {rowFrom, rowCount, colFrom, colCount};
}

std::shared_ptr<const DisplayGrid> pool(const rt::NumArray& values, const GridData& grid,
                                        GridWindow window) {
  return std::make_shared<const DisplayGrid>(
      poolBlocks(values.real().data(), values.rows(), grid.x, grid.y, window));
}

bool covers(GridWindow outer, GridWindow inner) {
  // Inclusive containment: a window covers itself.
  return outer.rowFrom <= inner.rowFrom &&
         inner.rowFrom + inner.rowCount <= outer.rowFrom + outer.rowCount &&
         outer.colFrom <= inner.colFrom &&
         inner.colFrom + inner.colCount <= outer.colFrom + outer.colCount;
}

// The grid of a reduced matrix for `window`: the one made for it, else the smallest that covers
// it (the front end cuts out what it shows), else the first.
std::shared_ptr<const DisplayGrid> gridFor(const ReducedImage& image, GridWindow window) {
  std::shared_ptr<const DisplayGrid> best;
  for (const auto& grid : image.grids) {
    if (grid->window() == window) return grid;
    if (covers(grid->window(), window) &&
        (best == nullptr || grid->rowCount * grid->colCount < best->rowCount * best->colCount)) {
      best = grid;
    }
  }
  if (best == nullptr && !image.grids.empty()) best = image.grids.front();
  // An image with no grids gives an empty display grid.
  return best != nullptr ? best : std::make_shared<const DisplayGrid>();
}

// The reduced matrix with its grids' centres placed for these coordinates. A grid placed before
// over other coordinates is copied rather than moved under the drawing that shows it.
std::shared_ptr<const ReducedImage> placed(std::shared_ptr<ReducedImage> image,
                                           const GridData& grid) {
  bool placedElsewhere = false;
  for (const auto& g : image->grids) {
    std::vector<double> x = blockCentres(grid.x, g->colFrom, g->colCount, g->colBlock, g->cols);
    std::vector<double> y = blockCentres(grid.y, g->rowFrom, g->rowCount, g->rowBlock, g->rows);
    // A grid without centres gets them in place, inside the image that the caller shares.
    if (g->x.empty() && g->y.empty()) {
      g->x = std::move(x);
      g->y = std::move(y);
    } else if (g->x != x || g->y != y) {
      placedElsewhere = true;
    }
  }
  if (!placedElsewhere) return image;
  auto copy = std::make_shared<ReducedImage>(*image);
  for (auto& g : copy->grids) {
    g = std::make_shared<DisplayGrid>(*g);
    placeCentres(*g, grid.x, grid.y);
  }
  return copy;
}

// Coordinates checked; `small` says whether the data is kept whole in the display (otherwise the
// caller holds the full data until the drawing settles).
GridData gridOf(const rt::NumArray& x, const rt::NumArray& y, int64_t rows, int64_t cols,
                std::optional<Range> range, std::string_view what, bool& small) {
  GridData grid;
  grid.rows = rows;
  grid.cols = cols;
  grid.x = coordinates(x, grid.cols, "x", what);
  grid.y = coordinates(y, grid.rows, "y", what);
  grid.finiteRange = range;
  // Small when the whole matrix fits the display limits both ways; then every block holds one
  // element.
  small = grid.rows <= kDisplayMaxRows && grid.cols <= kDisplayMaxCols;
  return grid;
}

}  // namespace

GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values,
                      std::string_view what) {
  values.require();
  if (!values.isReal()) {
    // Complex data is named in the message; anything else that is not real is said to hold no
    // numbers.
    fail("An " + std::string(what) + " takes a real matrix of values; got " +
         (values.isComplex() ? "complex numbers." : "a value that holds no numbers."));
  }
  bool small = false;
  GridData grid =
      gridOf(x, y, values.rows(), values.cols(), finiteRange(values.real()), what, small);
  if (small) {
    // Small data is pooled at once over the whole matrix, and the full data is not kept.
    grid.display = pool(values, grid, {0, grid.rows, 0, grid.cols});
  } else {
    // Large data is held in `pending` until refreshDisplay pools the shown window.
    grid.pending = values;
  }
  return grid;
}

GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y,
                      std::shared_ptr<ReducedImage> values, std::string_view what) {
  bool small = false;
  // The value range is the one the reduced image carries; it is not computed again here.
  GridData grid = gridOf(x, y, values->rows, values->cols, values->finiteRange, what, small);
  // Centres are placed before a grid is picked, so the chosen grid has coordinates.
  std::shared_ptr<const ReducedImage> image = placed(std::move(values), grid);
  if (small) {
    grid.display = gridFor(*image, {0, grid.rows, 0, grid.cols});
  } else {
    grid.pending = std::move(image);
  }
  return grid;
}

std::pair<int64_t, int64_t> rowsDrawn(int64_t rows, int64_t cols, Range shownY) {
  // Uses the same rule as refreshDisplay: a matrix that fits is drawn whole. Otherwise y is taken
  // as 1 to rows and the rows shown are widened by one either side.
  if (rows <= kDisplayMaxRows && cols <= kDisplayMaxCols) return {0, rows};
  std::vector<double> y(static_cast<size_t>(rows));
  for (int64_t r = 0; r < rows; ++r) y[static_cast<size_t>(r)] = static_cast<double>(r + 1);
  return indicesShown(y, shownY);
}

void refreshDisplay(GridData& grid, Range shownX, Range shownY) {
  // Does nothing once grid.holdsFullData() is false: the display copy kept then is final.
  if (!grid.holdsFullData()) return;
  const std::pair<Range, Range> shown{shownX, shownY};
  // The same shown ranges as the last refresh need no new pooling.
  if (grid.displayMadeFor == shown) return;
  const GridWindow window = windowShown(grid, shownX, shownY);
  // `pending` holds either the full matrix, which is pooled for the window, or a reduced image,
  // from which a ready grid is picked.
  if (const auto* full = std::get_if<rt::NumArray>(&grid.pending)) {
    grid.display = pool(*full, grid, window);
  } else {
    grid.display = gridFor(*std::get<std::shared_ptr<const ReducedImage>>(grid.pending), window);
  }
  grid.displayMadeFor = shown;
}

}  // namespace gfx::detail
