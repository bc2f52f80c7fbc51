// Checks of what a run leaves behind: complete WAV files of the expected length, the figures of
// its verbosity, and errors that end a run cleanly.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/error.h"

namespace engine_test {

// The four files a run with saving on writes into its folder.
inline const std::vector<std::string> kRunFiles = {"input.wav", "res1_and_2_out.wav", "res1out.wav",
                                                   "res2out.wav"};

// Samples in every file of a run: the source extended by the impulse response less one, where
// the impulse response has Fs - round(Fs/20) samples.
inline int64_t runFileFrames(int64_t lensig, double Fs) {
  return lensig + static_cast<int64_t>(Fs - std::round(Fs / 20)) - 1;
}

// A file the writer finished: a 16-bit PCM RIFF WAVE file of one channel at `rate` whose data
// chunk holds `frames` samples and which ends where that chunk ends (canonical 44-byte header).
inline void expectCompleteWave(const std::filesystem::path& file, double rate, int64_t frames) {
  SCOPED_TRACE(file.string());
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  sf_close(sound);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, rate);
  EXPECT_EQ(info.frames, frames);
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(file)), 44 + 2 * frames);
}

// Figures a completed run draws, in order.
inline std::vector<double> runFigures(const std::string& verbosity, double plotspect) {
  if (verbosity != "High") return {100, 105, 106, 107, 110, 129};
  std::vector<double> figures = {100, 105, 106, 107, 110, 120, 122, 123, 125, 127, 129, 130};
  for (double image : {230, 240, 250, 260, 270}) {
    figures.push_back(image);
    if (plotspect == 1) figures.push_back(image + 1);
  }
  return figures;
}

// The error a call ends with, or nothing when it completes. Only rt::Error counts as a clean end:
// any other exception fails the test.
inline std::optional<rt::Error> errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& error) {
    return error;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "not an rt::Error: " << other.what();
    return rt::Error(other.what());
  }
  return std::nullopt;
}

// The frame an error passed through in `function`, or nullptr.
inline const rt::ErrorFrame* frameOf(const rt::Error& error, const std::string& function) {
  for (const rt::ErrorFrame& frame : error.frames()) {
    if (frame.function == function) return &frame;
  }
  return nullptr;
}

}  // namespace engine_test
