// The image of one spectrogram pass: the magnitudes that spectrogram gives as its second result,
// as levels in dB relative to the largest of them within a band of rows, with the lower colour
// limit of those levels. Made in one sweep over the segments, spread over the cores, and reduced
// to the display grids its figures can show as its columns are computed: no image of rows by
// columns is ever held, so a pass's memory grows with the signal and the grids only. The band's
// maximum, the colour limit and the range of the finite levels are gathered on the way. Since the
// logarithm is monotonic, the normalisation is one offset in dB, added to the pooled cells at the
// end instead of to every element.
//
// Touches neither the graphics model nor the front end (it may run beside them on a worker
// thread); the figures draw its result.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/graphics/model.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace engine {

struct PassLevels {
  // The image of N/2 rows (bin r in row r) and one column per segment, whose elements are
  // 20 log10(raw / M), M the largest raw magnitude within the band (so 0 dB there), as the grids
  // of the windows its figures show: first the band's rows (those of gfx::imageRowsDrawn) over
  // every column, then, unless that is all of it (as for an image small enough to be kept
  // whole), the whole image.
  std::shared_ptr<gfx::ReducedImage> image;
  // The rounded smallest level, each -Inf counted as 0 dB: the first colour limit.
  double lowestLevel = 0;
};

// The display cells of a pass over an image of rows x cols: those its figures keep (the band's
// grid) and those it makes beside them while it runs (the whole image's grid, when that is
// another). For a band that is not valid, the whole image's: the pass refuses such a band before
// it allocates anything.
struct PassCells {
  int64_t kept = 0, passing = 0;
};
PassCells passCells(const rt::NumArray& f0, const rt::NumArray& f1, int64_t rows, int64_t cols);

// The pass over `x` with segments of `segsize` samples every segsize/nlap, transforms of ntrans
// segsize points, and the band of rows f0..f1. The steps record the caller's source lines:
// `spectrogramLine` for the transforms (a signal shorter than one segment, named by `title`, is
// refused there), `bandLine` for the band (a band that reaches outside the image raises the index
// error there).
PassLevels passLevels(rt::Frame& frame, int spectrogramLine, int bandLine, const rt::NumArray& x,
                      double segsize, double nlap, double ntrans, const rt::NumArray& f0,
                      const rt::NumArray& f1, std::string_view title);

}  // namespace engine
