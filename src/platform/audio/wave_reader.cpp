#include "platform/audio/wave_reader.h"

#include <sndfile.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#include "platform/runtime/file_problems.h"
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

#ifndef _WIN32
std::filesystem::file_type typeOf(mode_t mode) {
  using std::filesystem::file_type;
  if (S_ISREG(mode)) return file_type::regular;
  if (S_ISDIR(mode)) return file_type::directory;
  if (S_ISFIFO(mode)) return file_type::fifo;
  if (S_ISCHR(mode)) return file_type::character;
  if (S_ISBLK(mode)) return file_type::block;
  if (S_ISSOCK(mode)) return file_type::socket;
  return file_type::unknown;
}
#endif

// Opens a regular file for reading and gives its length in bytes; anything else is refused
// without waiting. Opening a named pipe would wait for a writer for ever, so the open does not
// wait, and the file checked is the one opened (a check of the name before opening could be
// overtaken by a swap).
std::unique_ptr<std::FILE, CloseFile> openRegularFile(const path& file, const std::string& quoted,
                                                      int64_t& length) {
  const std::string cannot = "The file " + quoted + " cannot be opened: ";
#ifdef _WIN32
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!error && status.type() != std::filesystem::file_type::regular) {
    fail(cannot + rt::notAFileReason(status.type()) + ".");
  }
  std::unique_ptr<std::FILE, CloseFile> handle(_wfopen(file.c_str(), L"rb"));
  if (!handle) fail(cannot + rt::fileProblem(errno, rt::FileUse::Read, file) + ".");
  length = static_cast<int64_t>(std::filesystem::file_size(file, error));
  if (error) fail(cannot + rt::fileProblem(error.value(), rt::FileUse::Read, file) + ".");
  return handle;
#else
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    // A socket cannot be opened at all: say what it is rather than "no such device or address".
    struct stat named {};
    if (::stat(file.c_str(), &named) == 0 && S_ISSOCK(named.st_mode)) {
      fail(cannot + rt::notAFileReason(typeOf(named.st_mode)) + ".");
    }
    fail(cannot + rt::fileProblem(code, rt::FileUse::Read, file) + ".");
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int code = errno;
    ::close(fd);
    fail(cannot + rt::fileProblem(code, rt::FileUse::Read, file) + ".");
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    fail(cannot + rt::notAFileReason(typeOf(opened.st_mode)) + ".");
  }
  // A regular file: reads wait for the disk as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<std::FILE, CloseFile> handle(::fdopen(fd, "rb"));
  if (!handle) {
    const int code = errno;
    ::close(fd);
    fail(cannot + rt::fileProblem(code, rt::FileUse::Read, file) + ".");
  }
  length = static_cast<int64_t>(opened.st_size);
  return handle;
#endif
}

std::string hex4(int value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

// A file opened for reading: every refusal its header allows has been made, and the library's
// handle stands at the first frame. readWave and probeWave both start here, so that they can
// never disagree.
struct OpenedWave {
  path file;
  std::string quoted;  // the name as messages quote it
  int64_t channels = 0;
  int64_t available = 0;  // the frames the library gives: those the file holds
  int64_t promised = 0;   // the frames the data chunk's header states (more in a cut file)
  double rate = 0;
  int bits = 0;
  // Declared in this order so that they close in the reverse one: the library's handle first.
  std::unique_ptr<std::FILE, CloseFile> handle;
  std::unique_ptr<CanonicalWave> view;
  std::unique_ptr<SNDFILE, CloseSound> sound;

  [[noreturn]] void failWithNothing() const {
    fail("The WAV file " + quoted + " is cut short: its header promises " +
         std::to_string(promised) + " sample frames, but it holds not one whole frame.");
  }
  // A read of the whole file needs one whole frame when any is promised.
  void requireWholeFrame() const {
    if (available == 0 && promised > 0) failWithNothing();
  }
};

// What the library could not take in a format chunk that names integer PCM, floating point or
// another format (the library's own words for it are not for users).
std::string unreadableData(const WaveLayout& layout) {
  const std::string bits = std::to_string(layout.bitsPerSample);
  switch (layout.formatTag) {
    case 1:
      return "samples of " + bits + " bits";
    case 3:
      return "floating-point samples of " + bits + " bits";
    case 0xFFFE:
      return "data of an extensible format that cannot be read";
    default:
      return "data of format " + hex4(layout.formatTag) + ", which cannot be read";
  }
}

path filePathOf(std::string_view name) {
  // An empty box, rather than a file that is not there.
  if (name.empty()) fail("Cannot read a WAV file: no file name was given.");
  return waveFilePath(name);
}

OpenedWave openWave(std::string_view name) {
  const path file = filePathOf(name);
  OpenedWave wave;
  wave.file = file;
  wave.quoted = rt::quotedFileName(file);
  const std::string& quoted = wave.quoted;
  int64_t length = 0;
  wave.handle = openRegularFile(file, quoted, length);

  // The library sees only the file's format and data chunks (see wave_container.h).
  const auto found = findWaveLayout(wave.handle.get(), length);
  if (const auto* other = std::get_if<NotWave>(&found)) {
    fail("The file " + quoted + " is not a WAV file" +
         (other->kind.empty() ? "" : ": it holds " + other->kind + " data") + ".");
  }
  const std::string damaged =
      "The file " + quoted + " is not a readable WAV file (its header is damaged or incomplete): ";
  if (const auto* reason = std::get_if<DamagedWave>(&found)) fail(damaged + reason->reason + ".");
  const WaveLayout& layout = std::get<WaveLayout>(found);
  // The fields the library refuses with words of its own.
  if (layout.channels == 0) fail(damaged + "it states no channels.");
  if (layout.rate == 0) fail(damaged + "it states a sampling rate of 0.");
  if (layout.rate > largestFileRate) {
    fail("The WAV file " + quoted + " states a sampling rate of " + std::to_string(layout.rate) +
         " samples per second; rates above " + std::to_string(largestFileRate) +
         " cannot be read.");
  }
  if (layout.channels > largestChannelCount) {
    fail("The WAV file " + quoted + " has " + std::to_string(layout.channels) +
         " channels; at most " + std::to_string(largestChannelCount) + " can be read.");
  }

  wave.view = std::make_unique<CanonicalWave>(wave.handle.get(), layout);
  SF_INFO info{};
  wave.sound.reset(sf_open_virtual(CanonicalWave::io(), SFM_READ, &info, wave.view.get()));
  if (!wave.sound) {
    if (wave.view->error() != 0) {
      fail("The file " + quoted + " cannot be read: " +
           rt::fileProblem(wave.view->error(), rt::FileUse::Read, file) + ".");
    }
    fail("The WAV file " + quoted + " holds " + unreadableData(layout) +
         "; only integer PCM of 8 to 32 bits can be read.");
  }
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) {
    fail("The file " + quoted + " is not a WAV file: it holds " + formatName(container) + " data.");
  }
  wave.bits = pcmBits(info.format & SF_FORMAT_SUBMASK);
  if (wave.bits == 0) {
    fail("The WAV file " + quoted + " holds " + formatName(info.format & SF_FORMAT_SUBMASK) +
         " data; only integer PCM of 8 to 32 bits can be read.");
  }
  wave.channels = info.channels;
  wave.rate = static_cast<double>(info.samplerate);
  wave.available = info.frames;
  // What the data chunk's header promises; more than the file holds when it was cut off.
  const int64_t frameBytes = wave.channels * (wave.bits / 8);
  wave.promised = frameBytes > 0 ? std::max(layout.statedDataBytes / frameBytes, wave.available)
                                 : wave.available;
  return wave;
}

WaveData read(std::string_view name, std::optional<int64_t> wanted /* none: the whole file */) {
  if (wanted && *wanted < 0) {
    fail("Cannot read " + std::to_string(*wanted) + " sample frames from the file " +
         rt::quotedFileName(filePathOf(name)) + ": the number must not be negative.");
  }
  OpenedWave wave = openWave(name);
  const std::string& quoted = wave.quoted;
  const int64_t channels = wave.channels, available = wave.available, promised = wave.promised;
  auto failWithFewer = [&](int64_t held) {
    fail("The WAV file " + quoted + " has " + std::to_string(held) +
         " sample frames, fewer than the " + std::to_string(*wanted) + " asked for" +
         (held < promised
              ? "; it is cut short (its header promises " + std::to_string(promised) + ")"
              : "") +
         ".");
  };
  if (wanted && *wanted > available) failWithFewer(available);
  if (!wanted) wave.requireWholeFrame();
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
    const sf_count_t got = sf_readf_double(wave.sound.get(), block.data(), want);
    for (int64_t f = 0; f < got; ++f) {
      for (int64_t c = 0; c < channels; ++c) {
        columns[static_cast<size_t>(c * frames + done + f)] =
            block[static_cast<size_t>(f * channels + c)];
      }
    }
    done += got;
    if (got < want) break;
  }
  if (wave.view->error() != 0) {
    fail("The data of the WAV file " + quoted + " cannot be read: " +
         rt::fileProblem(wave.view->error(), rt::FileUse::Read, wave.file) + ".");
  }
  if (sf_error(wave.sound.get()) != SF_ERR_NO_ERROR) {
    fail("The data of the WAV file " + quoted + " cannot be read: its samples cannot be decoded.");
  }
  if (done < frames) {
    // The data ends before the library said it would.
    if (wanted) failWithFewer(done);
    if (done == 0) wave.failWithNothing();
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
  return WaveData{std::move(samples), wave.rate, wave.bits};
}

}  // namespace

WaveData readWave(std::string_view name) { return read(name, std::nullopt); }

WaveData readWave(std::string_view name, int64_t frames) { return read(name, frames); }

WaveInfo probeWave(std::string_view name) {
  const OpenedWave wave = openWave(name);
  wave.requireWholeFrame();
  return WaveInfo{wave.available, wave.channels, wave.rate, wave.bits};
}

}  // namespace audio
