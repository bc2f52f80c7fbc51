// The cells of an image as the screen shows them: the model's display copy (at most 2048 x 2048
// cells) is pooled again down to the pixels of the axes, keeping the largest value of each block,
// so a ridge one cell wide stays visible and repainting never scales a large picture.
//
// No Qt here: plain arithmetic, tested on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

struct ScreenGrid {
  int64_t rows = 0, cols = 0;
  std::vector<double> values;  // column-major; NaN only where a whole block is NaN
  // Centres of the first and last cells; the cells between are evenly spaced.
  double xFirst = 0, xLast = 0, yFirst = 0, yLast = 0;
  // The width and height of one cell (1 for an image of a single column or row).
  double xCell = 1, yCell = 1;
};

// The cells of `grid` whose centres lie within the shown ranges (and one more on each side),
// pooled into at most maxCols x maxRows cells.
ScreenGrid poolForScreen(const gfx::DisplayGrid& grid, gfx::Range shownX, gfx::Range shownY,
                         int64_t maxCols, int64_t maxRows);

}  // namespace qtfront
