/*
 * Checks the WAV reader against files written by the sample library and against RIFF files built
 * byte by byte. writeCodes writes known integer codes. readWhole reads each file with readWave and
 * also runs probeWave on it, so every test checks that the probe reports the same frames,
 * channels, rate and depth, or gives the same refusal. The tests then compare each sample with its
 * code divided by 2^(bits−1). They count the frames kept from cut files and match console warnings
 * and the refusal texts that fileError returns. le32, le16, chunk and riffWave assemble files for
 * the chunk-layout cases.
 */
#include "platform/audio/wave_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "file_error.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "support/scratch_folder.h"
#include "support/socket_file.h"

namespace {

using audio_test::fileError;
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
  // The test stops here if the library will not open the file, and it shows the library's own
  // reason.
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  // The library's int samples are 32-bit; a b-bit code sits in the top b bits.
  std::vector<int> full;
  // Multiplying by 2^(32−bits) puts the code in the top bits. For example, a 16-bit code of −32768
  // becomes −32768 × 65536 = −2^31, the smallest int.
  for (int64_t code : codes) full.push_back(static_cast<int>(code * (int64_t{1} << (32 - bits))));
  // codes.size() / channels is the frame count; writing fewer frames fails the test.
  ASSERT_EQ(sf_writef_int(sound, full.data(), static_cast<sf_count_t>(codes.size() / channels)),
            static_cast<sf_count_t>(codes.size() / channels));
  sf_close(sound);
}

// readWave(file), with probeWave(file) checked against it: the same refusal, or the same
// frame count, channels, rate and depth.
audio::WaveData readWhole(const std::string& file) {
  // probed stays empty and probeRefusal holds the probe's message when the probe throws.
  std::optional<audio::WaveInfo> probed;
  std::string probeRefusal;
  try {
    probed = audio::probeWave(file);
  } catch (const rt::Error& error) {
    probeRefusal = error.what();
  }
  try {
    audio::WaveData wave = audio::readWave(file);
    // A read that succeeds needs a probe that succeeded too and reports the same four facts.
    EXPECT_TRUE(probed) << "the probe refused: " << probeRefusal;
    if (probed) {
      EXPECT_EQ(probed->frames, wave.samples.rows());
      EXPECT_EQ(probed->channels, wave.samples.cols());
      EXPECT_EQ(probed->rate, wave.rate);
      EXPECT_EQ(probed->bits, wave.bits);
    }
    return wave;
  } catch (const rt::Error& error) {
    // A refused read must be refused by the probe in the same words. The error is then passed on
    // so that fileError can see it.
    EXPECT_EQ(probeRefusal, error.what());
    throw;
  }
}

// Codes of b bits: both extremes and zero first, then random ones.
std::vector<int64_t> someCodes(int bits, int64_t count) {
  // top is 2^(bits−1); for 16 bits the codes run from −32768 to 32767.
  const int64_t top = int64_t{1} << (bits - 1);
  // The five fixed codes come first, so every long enough file holds both extremes, zero and ±1.
  std::vector<int64_t> codes = {-top, top - 1, 0, 1, -1};
  // Seeding with the depth gives the same codes on every run and for every call at that depth.
  std::mt19937_64 random(bits);
  std::uniform_int_distribution<int64_t> any(-top, top - 1);
  while (static_cast<int64_t>(codes.size()) < count) codes.push_back(any(random));
  // resize also trims the fixed codes when fewer than five are asked for.
  codes.resize(static_cast<size_t>(count));
  return codes;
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
    // There is one code per sample, interleaved by frame, so frame f, channel ch is code f ×
    // channels + ch.
    const std::vector<int64_t> codes = someCodes(c.bits, frames * c.channels);
    const std::string file = folder / "depth.wav";
    writeCodes(file, SF_FORMAT_WAV | c.subtype, c.channels, c.rate, c.bits, codes);

    const audio::WaveData wave = readWhole(file);
    EXPECT_EQ(wave.rate, c.rate);
    EXPECT_EQ(wave.bits, c.bits);
    ASSERT_EQ(wave.samples.rows(), frames);
    ASSERT_EQ(wave.samples.cols(), c.channels);
    // Exact comparison works because a code over 2^(bits−1) is exact in a double. For 24 bits,
    // code 4194303 reads as 4194303 / 8388608.
    const double fullScale = std::ldexp(1.0, c.bits - 1);
    int64_t wrong = 0;
    for (int64_t f = 0; f < frames; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const double expected = static_cast<double>(codes[f * c.channels + ch]) / fullScale;
        if (wave.samples.at(f + 1, ch + 1) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The first code is −top, so the first sample must be exactly −1.0.
    EXPECT_EQ(wave.samples.at(1, 1), -1.0);
  }
}

TEST(WaveReaderTest, ReadsTheFirstFramesOnly) {
  ScratchFolder folder;
  const std::vector<int64_t> codes = someCodes(16, 2 * 500);
  writeCodes(folder / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16, codes);
  const audio::WaveData whole = readWhole(folder / "take.wav");

  // Zero frames, one frame, part of the file and all 500 frames are each read. Each must match the
  // whole read in both channels.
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
  // Asking for one frame more than the file holds is refused, and both counts are named.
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
  EXPECT_EQ(readWhole(folder / "my.dir\\Haldor - One").samples.rows(), 10);
  // A name that already ends in .wav is read as given.
  EXPECT_EQ(readWhole(folder / "my.dir\\Haldor - One.wav").samples.rows(), 10);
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
  // A float WAV and an AIFF file saved under a .wav name, both written by the library, supply the
  // refusals for a sample type and a container the reader does not take.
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
  // A folder whose name looks like a WAV file.
  std::filesystem::create_directory(folder.path() / "folder.wav");

  struct Case {
    std::string file;
    std::string message;  // after "The file \"<file>\" " or "The WAV file \"<file>\" "
  } cases[] = {
      {folder / "missing.wav", "cannot be opened: there is no such file."},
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
    const std::string message = fileError([&] { readWhole(c.file); });
    // Only the part from the quoted name onward is matched, because the sentence starts with
    // either The file or The WAV file.
    EXPECT_NE(message.find("\"" + c.file + "\" " + c.message), std::string::npos) << message;
  }
  // An empty box for the user's file.
  EXPECT_EQ(fileError([] { readWhole(""); }), "Cannot read a WAV file: no file name was given.");
}

TEST(WaveReaderTest, AFileCutInItsDataIsReadToItsEndWithAWarningCountingTheMissingFrames) {
  ScratchFolder folder;
  struct Case {
    int subtype, bits, channels;
    size_t keptBytes;  // of the data; the header still promises 1000 frames
    int64_t held;
  } cases[] = {
      {SF_FORMAT_PCM_16, 16, 1, 601, 300},          // 300 samples and half of the next
      {SF_FORMAT_PCM_24, 24, 2, 6 * 250 + 4, 250},  // 250 frames and part of the next
      {SF_FORMAT_PCM_U8, 8, 3, 3 * 999, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + ", channels " + std::to_string(c.channels));
    const std::vector<int64_t> codes = someCodes(c.bits, 1000 * c.channels);
    writeCodes(folder / "whole.wav", SF_FORMAT_WAV | c.subtype, c.channels, 8000, c.bits, codes);
    std::ifstream in(folder / "whole.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The data is taken to be the file's tail. For 16-bit mono, that is 2 × 1 × 1000 = 2000 bytes,
    // and header is everything before them.
    const size_t header = bytes.size() - static_cast<size_t>(c.bits / 8 * c.channels * 1000);
    const std::string cut = folder / "cut.wav";
    // The first case keeps 601 data bytes: 300 whole two-byte samples and one stray byte. So 300
    // frames are held and 700 are missing.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, header + c.keptBytes);

    rt::ConsoleCapture console;
    const audio::WaveData wave = readWhole(cut);
    ASSERT_EQ(wave.samples.rows(), c.held);
    ASSERT_EQ(wave.samples.cols(), c.channels);
    const double fullScale = std::ldexp(1.0, c.bits - 1);
    for (int64_t f = 0; f < c.held; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        // Every held frame still matches its code.
        ASSERT_EQ(wave.samples.at(f + 1, ch + 1), codes[f * c.channels + ch] / fullScale);
      }
    }
    // The warning counts the missing frames against the 1000 the header promises.
    EXPECT_EQ(console.text(), "Warning: the WAV file \"" + cut +
                                  "\" is cut short: " + std::to_string(1000 - c.held) +
                                  " of the 1000 sample frames its header promises are missing; "
                                  "the " +
                                  std::to_string(c.held) + " it holds are read.\n");

    // The first frames of a cut file, when it still holds them, need no word.
    console.clear();
    // Reading exactly the held frames is not a read past the cut, so it prints nothing.
    EXPECT_EQ(audio::readWave(cut, c.held).samples.rows(), c.held);
    EXPECT_EQ(console.text(), "");
    // One frame more is refused, and the sentence adds the header's count.
    EXPECT_EQ(fileError([&] { audio::readWave(cut, c.held + 1); }),
              "The WAV file \"" + cut + "\" has " + std::to_string(c.held) +
                  " sample frames, fewer than the " + std::to_string(c.held + 1) +
                  " asked for; it is cut short (its header promises 1000).");
  }
}

TEST(WaveReaderTest, AFileCutBeforeItsFirstWholeFrameIsRefused) {
  ScratchFolder folder;
  writeCodes(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16,
             someCodes(16, 2 * 100));
  std::ifstream in(folder / "whole.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Two channels of 16 bits make 4-byte frames, so 100 frames are 400 data bytes.
  const size_t header = bytes.size() - 4 * 100;
  // Keeping 0 or 3 data bytes leaves less than one 4-byte frame.
  for (size_t kept : {size_t{0}, size_t{3}}) {
    const std::string cut = folder / "cut.wav";
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, header + kept);
    EXPECT_EQ(fileError([&] { readWhole(cut); }),
              "The WAV file \"" + cut +
                  "\" is cut short: its header promises 100 sample frames, but it holds not one "
                  "whole frame.");
    // Asking for no frames still succeeds on such a file.
    EXPECT_EQ(audio::readWave(cut, 0).samples.rows(), 0);
  }
  // A file that promises no frames is no cut file: it is read, empty.
  writeCodes(folder / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 16, {});
  rt::ConsoleCapture console;
  EXPECT_EQ(readWhole(folder / "empty.wav").samples.rows(), 0);
  EXPECT_EQ(console.text(), "");
}

// Little-endian chunk pieces for files built byte by byte.
std::string le32(uint32_t v) {
  // The least significant byte comes first; each cast keeps the low 8 bits of its shift.
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string chunk(const std::string& id, const std::string& content) {
  // A chunk of odd size gets one zero pad byte that its size field does not count. For example, 27
  // bytes of content are written as 8 + 27 + 1 = 36 bytes.
  return id + le32(static_cast<uint32_t>(content.size())) + content +
         (content.size() % 2 == 1 ? std::string(1, '\0') : "");
}
std::string riffWave(const std::string& chunks) {
  // The RIFF size counts the WAVE id plus every chunk, but not its own first 8 bytes.
  return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(WaveReaderTest, ADataSizeLeftOpenIsReadToTheEndOfTheFileWithoutAWarning) {
  ScratchFolder folder;
  const std::vector<int64_t> codes = someCodes(16, 2 * 300);
  writeCodes(folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16, codes);
  std::ifstream in(folder / "whole.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The size field follows the first "data" id. It is set to 0xFFFFFFFF, far beyond what this file
  // holds.
  const size_t dataSize = bytes.find("data") + 4;
  bytes.replace(dataSize, 4, le32(0xFFFFFFFF));
  const std::string file = folder / "streamed.wav";
  std::ofstream(file, std::ios::binary) << bytes;

  rt::ConsoleCapture console;
  const audio::WaveData wave = readWhole(file);
  ASSERT_EQ(wave.samples.rows(), 300);
  // The last code is frame 300, channel 2, over the 16-bit full scale of 32768.
  EXPECT_EQ(wave.samples.at(300, 2), codes.back() / 32768.0);
  EXPECT_EQ(console.text(), "");
}

TEST(WaveReaderTest, MetadataChunksAnywhereLeaveTheSamplesAsTheyAre) {
  ScratchFolder folder;
  // The fields are PCM tag 1, 2 channels, 8000 Hz, 32000 bytes per second (8000 × 4-byte frames),
  // block align 4 and 16 bits.
  const std::string format = le16(1) + le16(2) + le32(8000) + le32(32000) + le16(4) + le16(16);
  std::string data;
  const std::vector<int16_t> codes = {0, 1, -1, 32767, -32768, 1234, -4321, 77};
  for (int16_t c : codes) data += le16(static_cast<uint16_t>(c));
  const std::string info = "INFO" + chunk("ISFT", "made by hand");
  const std::string file = folder / "chunks.wav";
  // The 27-byte JUNK chunk and the one-byte odd chunk both get pad bytes, and metadata sits both
  // before and after the data.
  std::ofstream(file, std::ios::binary)
      << riffWave(chunk("JUNK", std::string(27, 'j')) + chunk("fmt ", format) +
                  chunk("LIST", info) + chunk("odd ", "x") + chunk("data", data) +
                  chunk("LIST", info) + chunk("cue ", std::string(4, '\0')));
  const audio::WaveData wave = readWhole(file);
  ASSERT_EQ(wave.samples.rows(), 4);
  ASSERT_EQ(wave.samples.cols(), 2);
  EXPECT_EQ(wave.rate, 8000);
  for (size_t i = 0; i < codes.size(); ++i) {
    // Code i is frame i/2 + 1, channel i%2 + 1. For example, code 3 (32767) is frame 2, channel 2.
    EXPECT_EQ(wave.samples.at(static_cast<int64_t>(i / 2) + 1, static_cast<int64_t>(i % 2) + 1),
              codes[i] / 32768.0);
  }

  // A data chunk before the format chunk.
  std::ofstream(folder / "data first.wav", std::ios::binary)
      << riffWave(chunk("data", data) + chunk("fmt ", format));
  // The same samples must come out when the data chunk comes before the format chunk.
  EXPECT_EQ(readWhole(folder / "data first.wav").samples.realData(), wave.samples.realData());

  // Big-endian RIFX data reads the same.
  const std::vector<int64_t> bigCodes = someCodes(16, 100);
  // The big-endian flag makes the library write the RIFX form of the same chunks.
  writeCodes(folder / "rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, 8000, 16,
             bigCodes);
  const audio::WaveData rifx = readWhole(folder / "rifx.wav");
  ASSERT_EQ(rifx.samples.rows(), 100);
  // Every sample matches its code despite the byte order.
  for (int64_t f = 0; f < 100; ++f) ASSERT_EQ(rifx.samples.at(f + 1), bigCodes[f] / 32768.0);
}

TEST(WaveReaderTest, DamagedMetadataIsNeverParsed) {
  ScratchFolder folder;
  // Found by fuzzing: the sample library loops for ever on this file's LIST chunk.
  const unsigned char loops[] = {
      0x52, 0x49, 0x46, 0x46, 0x40, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74,
      0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0x3e,
      0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x4c, 0x49, 0x53, 0x54, 0x0c, 0x00, 0x00, 0x00, 0x49,
      0x4e, 0x46, 0x54, 0x00, 0x00, 0x00, 0x00, 0x64, 0x60, 0x74, 0x61, 0xf8, 0xff, 0xff, 0xff,
      0xff, 0xff, 0x1f, 0xd7, 0x00, 0x80, 0x52, 0x49, 0x46, 0x46, 0x40, 0x00, 0x00, 0x00, 0x57,
      0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x40, 0x1f, 0x00, 0x00, 0x80, 0x3e, 0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x4c, 0x49, 0x53,
      0x54, 0x0c, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x64, 0x61,
      0x74, 0x61, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x2e, 0x00, 0x80, 0xff, 0xff, 0x7f};
  const std::string file = folder / "loops.wav";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(loops), sizeof loops);
  // These bytes are written unchanged, and the read must end with the no-data-chunk refusal rather
  // than never returning.
  EXPECT_NE(fileError([&] {
              readWhole(file);
            }).find("(its header is damaged or incomplete): there is no data chunk."),
            std::string::npos);

  // The same LIST chunk before a good data chunk: skipped, and the samples are read.
  const std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  // Wrapped by chunk(), this 16-byte LIST body gets a size field that matches its length, so
  // stepping over it lands on the data chunk.
  const std::string badList = "INFT" + std::string(4, '\0') + "d`ta" + le32(0xfffffff8);
  std::ofstream(folder / "skipped.wav", std::ios::binary) << riffWave(
      chunk("fmt ", format) + chunk("LIST", badList) + chunk("data", le16(0x4000) + le16(0xC000)));
  const audio::WaveData wave = readWhole(folder / "skipped.wav");
  ASSERT_EQ(wave.samples.rows(), 2);
  // 0x4000 is 16384 / 32768 = 0.5, and 0xC000 as a signed 16-bit code is −16384, which gives −0.5.
  EXPECT_EQ(wave.samples.at(1), 0.5);
  EXPECT_EQ(wave.samples.at(2), -0.5);
}

// RIFF pads a chunk of odd size with one byte; some writers leave it out. The data chunk is
// found either way, right after the odd chunk or one byte later.
TEST(WaveReaderTest, ChunksOfOddSizeAreSteppedOverWithOrWithoutTheirPadByte) {
  ScratchFolder folder;
  const std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  const std::string data = chunk("data", le16(0x4000) + le16(0xC000));
  // 8 + 4 + 5 = 17 bytes, an odd size, so this chunk calls for a pad byte.
  const std::string list = "INFOISFT" + le32(5) + "hands";  // 17 bytes
  auto unpadded = [](const std::string& id, const std::string& content) {
    return id + le32(static_cast<uint32_t>(content.size())) + content;
  };
  struct Case {
    std::string name, chunks;
  } cases[] = {
      {"padded", chunk("fmt ", format) + chunk("LIST", list) + data},
      {"pad left out", chunk("fmt ", format) + unpadded("LIST", list) + data},
      {"pad byte not zero", chunk("fmt ", format) + unpadded("LIST", list) + "x" + data},
      {"two left out",
       chunk("fmt ", format) + unpadded("LIST", list) + unpadded("id3 ", "abc") + data},
      {"before the format", unpadded("LIST", list) + chunk("fmt ", format) + data},
      {"after the data", chunk("fmt ", format) + data + unpadded("LIST", list)},
  };
  // Each case places the odd chunk elsewhere, and the same two samples must be read every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder / "odd.wav";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << riffWave(c.chunks);
    const audio::WaveData wave = readWhole(file);
    EXPECT_EQ(wave.samples.realData(), (std::vector<double>{0.5, -0.5}));
  }

  // A file that ends inside the odd chunk's neighbourhood has no data chunk, and says so.
  for (const std::string& end : {std::string(), std::string("d"), std::string("data")}) {
    // The file ends right after the unpadded chunk, after one more byte, or after a bare data id
    // with no size.
    std::ofstream(folder / "ends.wav", std::ios::binary | std::ios::trunc)
        << riffWave(chunk("fmt ", format) + unpadded("LIST", list) + end);
    EXPECT_NE(fileError([&] { readWhole(folder / "ends.wav"); }).find("there is no data chunk."),
              std::string::npos);
  }
}

TEST(WaveReaderTest, ChunksOutOfPlaceAreRefusedNamingTheFile) {
  ScratchFolder folder;
  // Mono, 8000 Hz, 16000 bytes per second, 2-byte frames, 16 bits.
  const std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {riffWave(chunk("data", le16(1)) + "fmt " + le32(16)), "its format chunk is cut short."},
      {riffWave(chunk("fmt ", format.substr(0, 14)) + chunk("data", le16(1))),
       "its format chunk has 14 bytes."},
      {riffWave(chunk("JUNK", "x")), "there is no format chunk."},
      {"RIFF" + le32(4) + "AVI ", "is not a WAV file."},
      {"fLaC and more", "is not a WAV file: it holds FLAC data."},
      {"RIFF", "(its header is damaged or incomplete): the file ends inside its first 12 bytes."},
  };
  // Each case overwrites case.wav, and the refusal must quote the file name and give its reason.
  for (const Case& c : cases) {
    std::ofstream(folder / "case.wav", std::ios::binary | std::ios::trunc) << c.bytes;
    const std::string message = fileError([&] { readWhole(folder / "case.wav"); });
    EXPECT_NE(message.find("\"" + (folder / "case.wav") + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// Anything but a regular file is refused at once: opening a named pipe would wait for a writer
// for ever, on the thread that draws the windows.
TEST(WaveReaderTest, FilesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  ScratchFolder folder;
  // A named pipe: opening it for reading would wait for a writer.
  ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() / "folder.wav");
  // Links to two devices; the refusal describes what the link points to, not the link itself.
  std::filesystem::create_symlink("/dev/null", folder.path() / "null.wav");
  std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.wav");
  ASSERT_TRUE(test_support::makeSocketFile(folder / "socket.wav"));

  struct Case {
    std::string name;
    std::string reason;
  } cases[] = {{"pipe.wav", "it is a named pipe, not a file"},
               {"folder.wav", "it is a folder"},
               {"null.wav", "it is a device, not a file"},
               {"zero", "it is a device, not a file"},
               {"socket.wav", "it is a socket, not a file"}};
  // The case named zero has no extension, so .wav is added to it, and the expected sentence adds
  // it too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder / c.name;
    // Each call runs on a thread of its own, so that one that blocks fails the test instead of
    // hanging it.
    auto refusal = [&](std::function<void()> call) {
      // std::launch::async forces a thread of its own. call is captured by copy, so the thread
      // holds its own copy of the function.
      auto pending = std::async(std::launch::async, [call] {
        try {
          call();
        } catch (const rt::Error& error) {
          return std::string(error.what());
        }
        return std::string("no error");
      });
      // After ten seconds without a result, the read counts as blocked.
      if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the read blocks";
        // A writer at the other end lets a blocked open of the pipe return.
        close(open((folder / "pipe.wav").c_str(), O_WRONLY));
      }
      // get() waits for the call to finish and returns its refusal text or "no error".
      return pending.get();
    };
    const std::string expected = "The file \"" + (folder / "") +
                                 (c.name.ends_with(".wav") ? c.name : c.name + ".wav") +
                                 "\" cannot be opened: " + c.reason + ".";
    // The same refusal is expected from a whole read, from a read of 10 frames and from the probe.
    EXPECT_EQ(refusal([&] { audio::readWave(name); }), expected);
    EXPECT_EQ(refusal([&] { audio::readWave(name, 10); }), expected);
    EXPECT_EQ(refusal([&] { audio::probeWave(name); }), expected);
  }
}

// Format chunks whose fields the sample library refuses in words of its own: each is refused in
// the program's words, by the probe as by the reader.
TEST(WaveReaderTest, FormatFieldsTheLibraryRefusesAreRefusedInTheProgramsWords) {
  ScratchFolder folder;
  auto format = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes per frame round the bits up to whole bytes: 40 bits on one channel give 5, and 16 bits
    // on one channel give 2.
    const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    // The fields are in WAV order: tag, channels, rate, bytes per second, block align, bits.
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
  };
  // Fields that cannot hold at all get the damaged-header preamble; fields beyond the reader's
  // limits get sentences of their own.
  const std::string damaged = "is not a readable WAV file (its header is damaged or incomplete): ";
  const std::string onlyPcm = "; only integer PCM of 8 to 32 bits can be read.";
  struct Case {
    std::string fields;
    std::string message;  // after "The file \"<file>\" " or "The WAV file \"<file>\" "
  } cases[] = {
      {format(1, 1, 0, 16), damaged + "it states a sampling rate of 0."},
      {format(1, 0, 8000, 16), damaged + "it states no channels."},
      {format(1, 1, 4294967295u, 16),
       "states a sampling rate of 4294967295 samples per second; rates above 768000 cannot be "
       "read."},
      {format(1, 1, 2147483647u, 16),
       "states a sampling rate of 2147483647 samples per second; rates above 768000 cannot be "
       "read."},
      {format(1, 1, 768001u, 16),
       "states a sampling rate of 768001 samples per second; rates above 768000 cannot be read."},
      {format(1, 1025, 8000, 16), "has 1025 channels; at most 1024 can be read."},
      {format(1, 1, 8000, 40), "holds samples of 40 bits" + onlyPcm},
      {format(3, 1, 8000, 16), "holds floating-point samples of 16 bits" + onlyPcm},
      {format(0x55, 1, 8000, 16), "holds data of format 0x0055, which cannot be read" + onlyPcm},
      {format(0xFFFE, 1, 8000, 16),
       "holds data of an extensible format that cannot be read" + onlyPcm},
  };
  const std::string file = folder / "fields.wav";
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << riffWave(chunk("fmt ", c.fields) + chunk("data", std::string(64, '\x10')));
    const std::string message = fileError([&] { readWhole(file); });
    EXPECT_NE(message.find("\"" + file + "\" " + c.message), std::string::npos) << message;
  }
  // The largest rate a file may state is read.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << riffWave(chunk("fmt ", format(1, 1, 768000u, 16)) + chunk("data", le16(0x4000)));
  // 768000, the limit named in the refusals, is still read.
  EXPECT_EQ(readWhole(file).rate, 768000.0);
}

}  // namespace
