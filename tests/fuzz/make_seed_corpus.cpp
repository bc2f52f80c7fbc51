// Writes the seed corpus of the WAV reader's fuzz target into the folder given as the first
// argument: a few tiny files the reader takes (integer PCM of each depth, one to three channels,
// the extensible header, extra chunks, no frames) and some it must refuse (float and companded
// data, other containers, cut headers, data cut short, not audio at all). Deterministic.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path folder;

bool writeSound(const std::string& name, int format, int channels, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sound = sf_open((folder / name).c_str(), SFM_WRITE, &info);
  if (sound == nullptr) {
    std::fprintf(stderr, "make_seed_corpus: %s: %s\n", name.c_str(), sf_strerror(nullptr));
    return false;
  }
  std::vector<double> samples(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.9 * std::sin(0.7 * static_cast<double>(i)) - (i % 5 == 0 ? 0.1 : 0.0);
  }
  if (!samples.empty()) samples[0] = -1.0;  // the most negative code
  sf_writef_double(sound, samples.data(), frames);
  sf_close(sound);
  return true;
}

std::string bytesOf(const std::string& name) {
  std::ifstream in(folder / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// A 16-bit mono file with a LIST chunk between "fmt " and "data", written byte by byte.
std::string withExtraChunk() {
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto u16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  std::string fmt = "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
  std::string list = "LIST" + u32(12) + "INFOISFT" + u32(0);
  std::string data = "data" + u32(8);
  for (int16_t v : {0, 12000, -32768, 32767}) data += u16(static_cast<uint16_t>(v));
  const std::string body = "WAVE" + fmt + list + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus <folder>\n");
    return 2;
  }
  folder = argv[1];
  fs::create_directories(folder);
  bool ok = true;
  ok &= writeSound("pcm16_mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 24);
  ok &= writeSound("pcm8_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025, 16);
  ok &= writeSound("pcm24_three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 48000, 8);
  ok &= writeSound("pcm32_mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100, 8);
  ok &= writeSound("extensible16.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 4096, 8);
  ok &= writeSound("no_frames.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1024, 0);
  ok &= writeSound("float32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 8);
  ok &= writeSound("ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 8);
  ok &= writeSound("ima_adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, 64);
  ok &= writeSound("aiff16.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 8);
  ok &= writeSound("rf64_16.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 8000, 8);
  if (!ok) return 1;
  writeBytes("extra_chunk.wav", withExtraChunk());
  const std::string good = bytesOf("pcm16_mono.wav");
  writeBytes("cut_header.wav", good.substr(0, 30));
  writeBytes("cut_data.wav", good.substr(0, good.size() - 17));
  writeBytes("not_audio.wav", "These are words, not samples.\n");
  return 0;
}
