// The data of images and surfaces: checking what a caller passes, the automatic colour range, and
// the display grid (max-pooled) that stands in for large data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/model.h"
#include "platform/runtime/num_array.h"

namespace gfx::detail {

// Data up to this many rows and columns is kept whole; larger data is pooled down to it.
inline constexpr int64_t kDisplayMaxRows = 2048;
inline constexpr int64_t kDisplayMaxCols = 2048;

// Checks and takes `values` (a real matrix) with the x of its columns and the y of its rows (one
// value each, the first and last two, or empty for 1, 2, ...). Small data is copied whole into
// the display grid; large data is held (shared) in `pending` until the drawing settles. `what`
// names the drawing in messages ("image", "mesh surface").
GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values,
                      std::string_view what);
// The same for a reduced matrix: a small one is drawn from its grid of the whole matrix (one cell
// per element); a large one is held until the drawing settles, when the grid for the window
// shown remains. Places the grids' centres for these coordinates.
GridData makeGridData(const rt::NumArray& x, const rt::NumArray& y,
                      std::shared_ptr<ReducedImage> values, std::string_view what);

// The layout of the display grid of `window` of a matrix, pooled into at most kDisplayMaxRows x
// kDisplayMaxCols cells: its blocks and cell counts, no cells or centres yet (gfx::displayLayout).
DisplayGrid gridLayout(GridWindow window);

// The rows (first from 0, count) of an image of rows x cols drawn over y = 1 .. rows that its
// display can be made from while the axes show `shownY` (gfx::imageRowsDrawn).
std::pair<int64_t, int64_t> rowsDrawn(int64_t rows, int64_t cols, Range shownY);

// While the full data is held: makes the display grid for the shown ranges (unless it was made
// for them already), from the rows and columns that fall inside them and one more on each side.
// A reduced matrix gives its grid of that window (or, for a window it has no grid of, the
// smallest one that covers it).
void refreshDisplay(GridData& grid, Range shownX, Range shownY);

// The smallest and largest finite value (absent when there is none).
std::optional<Range> finiteRange(std::span<const double> values);

// The range covered by cells centred at `centres` (half a cell beyond the first and last).
std::optional<Range> cellExtent(const std::vector<double>& centres);
// The smallest and largest of `values`, finite ones only.
std::optional<Range> valueExtent(const std::vector<double>& values);

}  // namespace gfx::detail
