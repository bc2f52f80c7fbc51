// WAV files written and read by the library itself, independently of the program's own reader
// and writer, for tests that check what the program reads or wrote.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// Every sample of a file, frame after frame (channels interleaved), full scale 1.
inline std::vector<double> readWaveSamples(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  EXPECT_NE(sound, nullptr) << file << ": " << sf_strerror(nullptr);
  if (sound == nullptr) return {};
  std::vector<double> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_double(sound, samples.data(), info.frames);
  sf_close(sound);
  return samples;
}

// Writes interleaved samples in `format` (an SF_FORMAT_ combination).
inline void writeWaveSamples(const std::filesystem::path& file, int format, int channels, int rate,
                             const std::vector<double>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr) << file << ": " << sf_strerror(nullptr);
  sf_writef_double(sound, interleaved.data(),
                   static_cast<sf_count_t>(interleaved.size()) / channels);
  sf_close(sound);
}

// The bytes of a file.
inline std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test_support
