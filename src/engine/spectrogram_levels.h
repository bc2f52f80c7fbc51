// The image of one spectrogram pass: the magnitudes that spectrogram gives as its second result,
// as levels in dB relative to the largest of them within a band of rows, with the lower colour
// limit of those levels. Made in one sweep over the segments, spread over the cores: each column
// is transformed, turned into levels and written once, and the band's maximum, the colour limit
// and the range of the finite levels are gathered on the way. Since the logarithm is monotonic,
// the normalisation is one offset in dB, kept beside the single-precision levels
// (gfx::CompactMatrix) instead of being applied to every element.
#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/model.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace engine {

struct PassLevels {
  // N/2 rows (bin r in row r), one column per segment; the elements are
  // 20 log10(raw / M), M the largest raw magnitude within the band (so 0 dB there).
  std::shared_ptr<const gfx::CompactMatrix> image;
  // The rounded smallest level, each -Inf counted as 0 dB: the first colour limit.
  double lowestLevel = 0;
};

// The number of rows a pass image of rows x cols keeps for the band f0..f1 (all of them when the
// band is not valid: the pass refuses it before allocating anything).
int64_t keptRowCount(const rt::NumArray& f0, const rt::NumArray& f1, int64_t rows, int64_t cols);

// Memory that a pass image may take over from an earlier pass: reused when no one else holds it
// any more and it is large enough, so that the system is not asked to zero fresh pages each pass.
struct ImageMemory {
  std::shared_ptr<float[]> values;
  int64_t capacity = 0;  // floats
};

// The pass over `x` with segments of `segsize` samples every segsize/nlap, transforms of ntrans
// segsize points, and the band of rows f0..f1. The steps record the caller's source lines:
// `spectrogramLine` for the transforms (a signal shorter than one segment, named by `title`, is
// refused there), `bandLine` for the band (a band that reaches outside the image raises the index
// error there).
PassLevels passLevels(rt::Frame& frame, int spectrogramLine, int bandLine, const rt::NumArray& x,
                      double segsize, double nlap, double ntrans, const rt::NumArray& f0,
                      const rt::NumArray& f1, ImageMemory& memory, std::string_view title);

}  // namespace engine
