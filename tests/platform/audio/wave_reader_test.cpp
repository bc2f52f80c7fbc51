#include "platform/audio/wave_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;

// Writes integer samples with the library itself, so that the reader is checked against files it
// did not make. `codes` are b-bit sample codes, interleaved by frame.
void writeCodes(const std::string& file, int format, int channels, int rate, int bits,
                const std::vector<int64_t>& codes) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  // The library's int samples are 32-bit; a b-bit code sits in the top b bits.
  std::vector<int> full;
  for (int64_t code : codes) full.push_back(static_cast<int>(code * (int64_t{1} << (32 - bits))));
  ASSERT_EQ(sf_writef_int(sound, full.data(), static_cast<sf_count_t>(codes.size() / channels)),
            static_cast<sf_count_t>(codes.size() / channels));
  sf_close(sound);
}

// Codes of b bits: both extremes and zero first, then random ones.
std::vector<int64_t> someCodes(int bits, int64_t count) {
  const int64_t top = int64_t{1} << (bits - 1);
  std::vector<int64_t> codes = {-top, top - 1, 0, 1, -1};
  std::mt19937_64 random(bits);
  std::uniform_int_distribution<int64_t> any(-top, top - 1);
  while (static_cast<int64_t>(codes.size()) < count) codes.push_back(any(random));
  codes.resize(static_cast<size_t>(count));
  return codes;
}

std::string fileError(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::File) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST(WaveReaderTest, ReadsIntegerPcmOfEachDepthAsColumnsAtFullScaleOne) {
  struct Case {
    int subtype;
    int bits;
    int channels;
    int rate;
  } cases[] = {{SF_FORMAT_PCM_U8, 8, 1, 8000},   {SF_FORMAT_PCM_U8, 8, 2, 11025},
               {SF_FORMAT_PCM_16, 16, 1, 4096},  {SF_FORMAT_PCM_16, 16, 2, 44100},
               {SF_FORMAT_PCM_16, 16, 3, 48000}, {SF_FORMAT_PCM_24, 24, 2, 96000},
               {SF_FORMAT_PCM_32, 32, 1, 44100}, {SF_FORMAT_PCM_32, 32, 4, 1024}};
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + ", channels " + std::to_string(c.channels));
    const int64_t frames = 1000;
    const std::vector<int64_t> codes = someCodes(c.bits, frames * c.channels);
    const std::string file = folder / "depth.wav";
    writeCodes(file, SF_FORMAT_WAV | c.subtype, c.channels, c.rate, c.bits, codes);

    const audio::WaveData wave = audio::readWave(file);
    EXPECT_EQ(wave.rate, c.rate);
    EXPECT_EQ(wave.bits, c.bits);
    ASSERT_EQ(wave.samples.rows(), frames);
    ASSERT_EQ(wave.samples.cols(), c.channels);
    const double fullScale = std::ldexp(1.0, c.bits - 1);
    int64_t wrong = 0;
    for (int64_t f = 0; f < frames; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const double expected = static_cast<double>(codes[f * c.channels + ch]) / fullScale;
        if (wave.samples.at(f + 1, ch + 1) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wave.samples.at(1, 1), -1.0);
  }
}

TEST(WaveReaderTest, ReadsTheFirstFramesOnly) {
  ScratchFolder folder;
  const std::vector<int64_t> codes = someCodes(16, 2 * 500);
  writeCodes(folder / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16, codes);
  const audio::WaveData whole = audio::readWave(folder / "take.wav");

  for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{123}, int64_t{500}}) {
    const audio::WaveData first = audio::readWave(folder / "take.wav", n);
    ASSERT_EQ(first.samples.rows(), n);
    ASSERT_EQ(first.samples.cols(), 2);
    EXPECT_EQ(first.rate, 8000);
    for (int64_t f = 1; f <= n; ++f) {
      ASSERT_EQ(first.samples.at(f, 1), whole.samples.at(f, 1));
      ASSERT_EQ(first.samples.at(f, 2), whole.samples.at(f, 2));
    }
  }
  EXPECT_EQ(fileError([&] { audio::readWave(folder / "take.wav", 501); }),
            "The WAV file \"" + (folder / "take.wav") +
                "\" has 500 sample frames, fewer than the 501 asked for.");
}

TEST(WaveReaderTest, AddsTheExtensionWhenTheFilesOwnNameHasNone) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.path() / "my.dir");
  writeCodes(folder / "my.dir/Haldor - One.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4096, 16,
             someCodes(16, 10));
  // The program's own separator, and a dot only in the folder's name.
  EXPECT_EQ(audio::readWave(folder / "my.dir\\Haldor - One").samples.rows(), 10);
  EXPECT_EQ(audio::readWave(folder / "my.dir\\Haldor - One.wav").samples.rows(), 10);
}

TEST(WaveReaderTest, RefusesFilesItCannotReadWithASentenceNamingTheFile) {
  ScratchFolder folder;
  const std::string good = folder / "good.wav";
  writeCodes(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 16, someCodes(16, 800));
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto writeBytes = [&](const std::string& name, const std::string& content) {
    std::ofstream(folder / name, std::ios::binary) << content;
    return folder / name;
  };
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* floats = sf_open((folder / "float.wav").c_str(), SFM_WRITE, &info);
  const double ramp[4] = {0, 0.25, 0.5, 0.75};
  sf_writef_double(floats, ramp, 4);
  sf_close(floats);
  info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  SNDFILE* aiff = sf_open((folder / "aiff.wav").c_str(), SFM_WRITE, &info);
  sf_writef_double(aiff, ramp, 4);
  sf_close(aiff);
  std::filesystem::create_directory(folder.path() / "folder.wav");

  struct Case {
    std::string file;
    std::string message;  // after "The file \"<file>\" " or "The WAV file \"<file>\" "
  } cases[] = {
      {folder / "missing.wav", "cannot be opened: no such file or directory."},
      {folder / "folder.wav", "cannot be opened: it is a folder."},
      {writeBytes("text.wav", "These are not the samples you are looking for.\n"),
       "is not a WAV file."},
      {writeBytes("empty.wav", ""), "is not a WAV file."},
      {writeBytes("header.wav", bytes.substr(0, 20)),
       "is not a readable WAV file (its header is damaged or incomplete): "},
      {writeBytes("nodata.wav", bytes.substr(0, 40)),
       "is not a readable WAV file (its header is damaged or incomplete): "},
      {folder / "aiff.wav", "is not a WAV file: it holds AIFF"},
      {folder / "float.wav",
       "holds 32 bit float data; only integer PCM of 8 to 32 bits can be read."},
  };
  for (const Case& c : cases) {
    const std::string message = fileError([&] { audio::readWave(c.file); });
    EXPECT_NE(message.find("\"" + c.file + "\" " + c.message), std::string::npos) << message;
  }
}

TEST(WaveReaderTest, AFileCutInItsDataGivesWhatItHoldsAndNoMore) {
  ScratchFolder folder;
  const std::vector<int64_t> codes = someCodes(16, 1000);
  writeCodes(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 16, codes);
  std::ifstream in(folder / "whole.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t header = bytes.size() - 2 * 1000;
  // Cut after 300 samples and half of the next: the header still promises 1000.
  std::ofstream(folder / "cut.wav", std::ios::binary) << bytes.substr(0, header + 601);

  const audio::WaveData wave = audio::readWave(folder / "cut.wav");
  ASSERT_EQ(wave.samples.rows(), 300);
  for (int64_t f = 0; f < 300; ++f) ASSERT_EQ(wave.samples.at(f + 1), codes[f] / 32768.0);
  EXPECT_EQ(fileError([&] { audio::readWave(folder / "cut.wav", 301); }),
            "The WAV file \"" + (folder / "cut.wav") +
                "\" has 300 sample frames, fewer than the 301 asked for.");
}

}  // namespace
