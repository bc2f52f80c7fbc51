// Writing samples as a 16-bit PCM RIFF WAVE file.
//
// A 1-by-n row is one channel of n frames; any other matrix is one channel per column. Samples
// are scaled by 2^15 and rounded; those beyond full scale are clipped (never wrapped around) and
// non-finite ones are written as 0, and one console warning naming the file says how many of each.
//
// The file appears whole or not at all: the data goes to a temporary file in the same folder,
// which then replaces the target. A failed write raises an rt::Error of kind File naming the
// file and leaves no partial file behind; an existing file of that name is then kept as it was.
#pragma once

#include <string_view>

#include "platform/runtime/num_array.h"

namespace audio {

// `rate` must be a whole number of samples per second. The name passes through rt::hostPath;
// ".wav" is added when the file's own name has no extension (dots in folder names do not count).
void writeWave(const rt::NumArray& samples, double rate, std::string_view name);

}  // namespace audio
