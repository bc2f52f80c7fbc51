// Reading RIFF WAVE files of integer PCM (8 to 32 bits), whole or their first N sample frames.
//
// Samples come back as one column per channel at full scale 1: a b-bit sample s is s / 2^(b-1)
// (8-bit data, stored unsigned, is centred first), so every value lies in [-1, 1). Float and
// compressed data, other containers, rates above largestFileRate and anything but a regular
// file (a folder, a named pipe, a device) are refused. Every error is an rt::Error of kind File
// whose message is one sentence naming the file. Only the format and data chunks are read;
// metadata chunks are skipped unread (see wave_container.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/num_array.h"

namespace audio {

// The highest sampling rate a file may state: 768 kHz, the highest rate of audio files and
// interfaces in use. A run resamples its source to its own rate with a filter of 20 max(p, q) + 1
// taps (resample.h), and for a file rate prime to the run's, p or q is the file's rate itself: the
// filter's two copies then take about 320 bytes per unit of the rate, 234 MiB at 768 kHz but
// 640 GiB at the 2^31 - 1 a header can state.
constexpr int64_t largestFileRate = 768000;

struct WaveData {
  rt::NumArray samples;  // frames x channels, full scale 1
  double rate = 0;       // sample frames per second
  int bits = 0;          // bits per sample of the file's data: 8, 16, 24 or 32
};

// The whole file. The name passes through rt::hostPath; ".wav" is added when the file's own name
// has no extension. A file cut short (its data chunk promises more than the file holds) is read
// up to its end with a console warning that names it and counts the missing frames; one that
// holds not one whole frame of what it promises is refused.
WaveData readWave(std::string_view name);
// The first `frames` sample frames; a file with fewer raises an error saying how many it has.
// Frames missing beyond the first `frames` go unmentioned.
WaveData readWave(std::string_view name, int64_t frames);

// What readWave(name) would give, from the header alone: the file is opened and refused exactly
// as readWave(name) opens and refuses it, but no sample is read and no warning is given.
struct WaveInfo {
  int64_t frames = 0;  // the frames readWave(name) gives (those held, for a file cut short)
  int64_t channels = 0;
  double rate = 0;  // sample frames per second
  int bits = 0;     // 8, 16, 24 or 32
};
WaveInfo probeWave(std::string_view name);

}  // namespace audio
