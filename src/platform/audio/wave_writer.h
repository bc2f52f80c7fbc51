// Writing samples as a 16-bit PCM RIFF WAVE file.
//
// A 1-by-n row is one channel of n frames; any other matrix is one channel per column. Samples
// are scaled by 2^15 and rounded; those beyond full scale are clipped (never wrapped around) and
// non-finite ones are written as 0, and one console warning naming the file says how many of each.
//
// The file appears whole or not at all: the data goes to a temporary file in the same folder,
// which then replaces the target (temporary_file.h). A failed write raises an rt::Error of kind
// File naming the file and leaves no partial file behind (the message names a temporary file
// that a folder turned read-only keeps); an existing file of that name is then kept as it was.
// A link is written through: the file it leads to is replaced.
#pragma once

#include <string_view>

#include "platform/runtime/num_array.h"

namespace audio {

// `rate` must be a whole number of samples per second. The name passes through rt::hostPath;
// ".wav" is added when the file's own name has no extension (dots in folder names do not count).
void writeWave(const rt::NumArray& samples, double rate, std::string_view name);

// The checks writeWave(samples, rate, name) makes of the name before it writes, made without
// writing: the name ends in a file name, its folder exists and can be written, and the file, if
// there, is a regular file that can be written. Raises the error writeWave would raise. The
// checks are made again when writing: what changes in between is still refused.
void checkWaveTarget(std::string_view name);

}  // namespace audio
