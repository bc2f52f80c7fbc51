#include "platform/audio/wave_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio/wave_container.h"
#include "platform/audio/wave_file_name.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/memory.h"

namespace audio {
namespace {

using std::filesystem::path;

// Frames converted per call of the library; bounds the scratch buffer.
constexpr sf_count_t framesPerBlock = 1 << 16;

[[noreturn]] void fail(const std::string& message) {
  throw rt::Error(message, rt::ErrorKind::File);
}

// The library's name of a container or an encoding ("AIFF (Apple/SGI)", "32 bit float").
std::string formatName(int format) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) {
    return "another kind of";
  }
  return info.name;
}

int pcmBits(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    default:
      return 0;
  }
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct CloseSound {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

WaveData read(std::string_view name, std::optional<int64_t> wanted /* none: the whole file */) {
  // An empty box, rather than a file that is not there.
  if (name.empty()) fail("Cannot read a WAV file: no file name was given.");
  const path file = waveFilePath(name);
  const std::string quoted = quotedFileName(file);
  if (wanted && *wanted < 0) {
    fail("Cannot read " + std::to_string(*wanted) + " sample frames from the file " + quoted +
         ": the number must not be negative.");
  }
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored)) {
    fail("The file " + quoted + " cannot be opened: it is a folder.");
  }
  std::unique_ptr<std::FILE, CloseFile> handle(std::fopen(file.c_str(), "rb"));
  if (!handle) fail("The file " + quoted + " cannot be opened: " + systemReason(errno) + ".");
  std::error_code sizeError;
  const auto length = static_cast<int64_t>(std::filesystem::file_size(file, sizeError));
  if (sizeError) fail("The file " + quoted + " cannot be opened: " + sizeError.message() + ".");

  // The library sees only the file's format and data chunks (see wave_container.h).
  const auto found = findWaveLayout(handle.get(), length);
  if (const auto* other = std::get_if<NotWave>(&found)) {
    fail("The file " + quoted + " is not a WAV file" +
         (other->kind.empty() ? "" : ": it holds " + other->kind + " data") + ".");
  }
  if (const auto* damaged = std::get_if<DamagedWave>(&found)) {
    fail("The file " + quoted +
         " is not a readable WAV file (its header is damaged or incomplete): " + damaged->reason +
         ".");
  }
  const WaveLayout& layout = std::get<WaveLayout>(found);
  CanonicalWave view(handle.get(), layout);
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CloseSound> sound(
      sf_open_virtual(CanonicalWave::io(), SFM_READ, &info, &view));
  if (!sound) {
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) {
      fail("The file " + quoted + " is not a WAV file.");
    }
    fail("The file " + quoted +
         " is not a readable WAV file (its header is damaged or incomplete): " +
         sf_strerror(nullptr));
  }
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) {
    fail("The file " + quoted + " is not a WAV file: it holds " + formatName(container) + " data.");
  }
  const int bits = pcmBits(info.format & SF_FORMAT_SUBMASK);
  if (bits == 0) {
    fail("The WAV file " + quoted + " holds " + formatName(info.format & SF_FORMAT_SUBMASK) +
         " data; only integer PCM of 8 to 32 bits can be read.");
  }
  const int64_t channels = info.channels;
  const int64_t available = info.frames;
  // What the data chunk's header promises; more than the file holds when it was cut off.
  const int64_t frameBytes = channels * (bits / 8);
  const int64_t promised =
      frameBytes > 0 ? std::max(layout.statedDataBytes / frameBytes, available) : available;
  auto failWithFewer = [&](int64_t held) {
    fail("The WAV file " + quoted + " has " + std::to_string(held) +
         " sample frames, fewer than the " + std::to_string(*wanted) + " asked for" +
         (held < promised
              ? "; it is cut short (its header promises " + std::to_string(promised) + ")"
              : "") +
         ".");
  };
  auto failWithNothing = [&] {
    fail("The WAV file " + quoted + " is cut short: its header promises " +
         std::to_string(promised) + " sample frames, but it holds not one whole frame.");
  };
  if (wanted && *wanted > available) failWithFewer(available);
  if (!wanted && available == 0 && promised > 0) failWithNothing();
  const int64_t frames = wanted.value_or(available);
  rt::requireMemory(8.0 * static_cast<double>(frames) * static_cast<double>(channels),
                    "the samples of " + quoted);

  // The library gives frames interleaved; the samples are one column per channel.
  rt::NumArray samples = rt::NumArray::zeros(frames, channels);
  const std::span<double> columns = samples.mutableReal();
  std::vector<double> block(
      static_cast<size_t>(std::min<int64_t>(frames, framesPerBlock) * channels));
  int64_t done = 0;
  while (done < frames) {
    const sf_count_t want = std::min<sf_count_t>(frames - done, framesPerBlock);
    const sf_count_t got = sf_readf_double(sound.get(), block.data(), want);
    for (int64_t f = 0; f < got; ++f) {
      for (int64_t c = 0; c < channels; ++c) {
        columns[static_cast<size_t>(c * frames + done + f)] =
            block[static_cast<size_t>(f * channels + c)];
      }
    }
    done += got;
    if (got < want) break;
  }
  if (sf_error(sound.get()) != SF_ERR_NO_ERROR) {
    fail("The data of the WAV file " + quoted + " cannot be read: " + sf_strerror(sound.get()));
  }
  if (done < frames) {
    // The data ends before the library said it would.
    if (wanted) failWithFewer(done);
    if (done == 0) failWithNothing();
    rt::NumArray kept = rt::NumArray::zeros(done, channels);
    const std::span<double> target = kept.mutableReal();
    for (int64_t c = 0; c < channels; ++c) {
      std::copy_n(columns.begin() + c * frames, done, target.begin() + c * done);
    }
    samples = std::move(kept);
  }
  // A cut-off file is read up to its end; the first N frames need only be there.
  if (!wanted && done < promised) {
    rt::dataWarning("Warning: the WAV file " + quoted + " is cut short: " +
                    std::to_string(promised - done) + " of the " + std::to_string(promised) +
                    " sample frames its header promises are missing; the " + std::to_string(done) +
                    " it holds are read.");
  }
  return WaveData{std::move(samples), static_cast<double>(info.samplerate), bits};
}

}  // namespace

WaveData readWave(std::string_view name) { return read(name, std::nullopt); }

WaveData readWave(std::string_view name, int64_t frames) { return read(name, frames); }

}  // namespace audio
