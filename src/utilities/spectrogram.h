// spectrogram: a time-frequency image of a signal, and its raw FFT magnitudes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/runtime/entry.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// The signal is pre-emphasised (1, -0.99), cut into segments of `segsize` samples starting every
// segsize/nlap samples, each weighted by a raised cosine and transformed with N = ntrans segsize
// points. Row i of both images holds bin i (1 to N/2), column k segment k.
//
// Returns `array`: the power image smoothed across frequency and time (three taps 0.2 1 0.2,
// causal), compressed by (off + p)^(1/4) - off^(1/4), off = 1e-4 of the peak, and scaled to 0..255.
// When resultCount > 1 (and `raw` is given), *raw receives the unsmoothed magnitudes; they are
// not computed otherwise. Inputs may be left out from the end (defaults 128, 8, 4).
rt::NumArray spectrogram(int resultCount, rt::NumArray* raw, const rt::NumArray& wave,
                         const rt::NumArray& segsize = rt::absent("segsize"),
                         const rt::NumArray& nlap = rt::absent("nlap"),
                         const rt::NumArray& ntrans = rt::absent("ntrans"));

// How spectrogram cuts a signal: the pre-emphasised signal (1, -0.99), the raised-cosine window
// and the segment bounds, checked for whole numbers. Segment k (from 0) holds the samples
// k hop .. k hop + size - 1 of the pre-emphasised signal; its transform has factor x size points,
// of which bins 1 to rows() make the image rows.
struct SpectrogramSegments {
  std::vector<double> emphasised;
  std::vector<double> window;
  int64_t size = 0;    // segsize
  int64_t hop = 0;     // segsize / nlap
  int64_t factor = 0;  // ntrans
  int64_t count = 0;   // nsegs; 0 for a signal shorter than one segment

  int64_t rows() const { return factor * size / 2; }
  std::span<const double> segment(int64_t k) const {
    return std::span<const double>(emphasised)
        .subspan(static_cast<size_t>(k * hop), static_cast<size_t>(size));
  }
};

// The number of segments (columns) of a signal of `samples` samples: floor(samples / hop) - nlap +
// 1, or 0 when that is not positive.
int64_t spectrogramColumns(int64_t samples, int64_t segsize, int64_t nlap);

// The segments of `wave` (any orientation) for a segment size, overlap factor and FFT factor
// given as numbers; the steps record spectrogram's own source lines in `frame`.
SpectrogramSegments spectrogramSegments(rt::Frame& frame, const rt::NumArray& wave, double segsize,
                                        double nlap, double ntrans);

extern const rt::Declaration spectrogramDeclaration;

}  // namespace utilities
