#include "platform/audio/wave_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/audio/temporary_file.h"
#include "platform/audio/wave_container.h"
#include "platform/audio/wave_file_name.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_problems.h"
#include "platform/runtime/number_text.h"

namespace audio {
namespace {

namespace fs = std::filesystem;

constexpr int64_t framesPerBlock = 1 << 16;
// A RIFF file counts its bytes in 32 bits; keep clear of the limit with room for the header.
constexpr double largestDataBytes = 4294967295.0 - 1024.0;

[[noreturn]] void fail(const fs::path& file, const std::string& reason) {
  throw rt::Error("Cannot write the WAV file " + rt::quotedFileName(file) + ": " + reason + ".",
                  rt::ErrorKind::File);
}

bool seekIn(std::FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t positionIn(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<int64_t>(ftello(f));
#endif
}

// The temporary file as the library writes it. The first system error is kept, so that a failed
// write is told in the program's words: the library's own texts are not for users.
class FileSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  static SF_VIRTUAL_IO* io();
  // The errno value of the first operation that failed, or 0.
  int error() const { return error_; }

 private:
  void record() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  int64_t length() {
    const int64_t here = positionIn(file_);
    int64_t end = -1;
    if (here >= 0 && seekIn(file_, 0, SEEK_END)) end = positionIn(file_);
    if (end < 0 || !seekIn(file_, here, SEEK_SET)) record();
    return end;
  }
  int64_t seek(int64_t offset, int whence) {
    if (!seekIn(file_, offset, whence)) {
      record();
      return -1;
    }
    return positionIn(file_);
  }
  int64_t read(void* target, int64_t count) {
    const size_t n = std::fread(target, 1, static_cast<size_t>(count), file_);
    if (std::ferror(file_)) record();
    return static_cast<int64_t>(n);
  }
  int64_t write(const void* source, int64_t count) {
    errno = 0;
    const size_t n = std::fwrite(source, 1, static_cast<size_t>(count), file_);
    if (static_cast<int64_t>(n) < count) record();
    return static_cast<int64_t>(n);
  }

  std::FILE* file_;
  int error_ = 0;
};

SF_VIRTUAL_IO* FileSink::io() {
  static SF_VIRTUAL_IO callbacks = {
      [](void* sink) -> sf_count_t { return static_cast<FileSink*>(sink)->length(); },
      [](sf_count_t offset, int whence, void* sink) -> sf_count_t {
        return static_cast<FileSink*>(sink)->seek(offset, whence);
      },
      [](void* target, sf_count_t count, void* sink) -> sf_count_t {
        return static_cast<FileSink*>(sink)->read(target, count);
      },
      [](const void* source, sf_count_t count, void* sink) -> sf_count_t {
        return static_cast<FileSink*>(sink)->write(source, count);
      },
      [](void* sink) -> sf_count_t { return positionIn(static_cast<FileSink*>(sink)->file_); },
  };
  return &callbacks;
}

struct CloseSound {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// How the samples lie in the file.
struct Layout {
  int64_t frames = 0;
  int64_t channels = 1;
};

Layout layoutOf(const rt::NumArray& samples) {
  if (samples.rows() == 1) return {samples.cols(), 1};
  if (samples.cols() == 0) return {0, 1};
  return {samples.rows(), samples.cols()};
}

// Samples beyond full scale and non-finite samples met while converting.
struct Mended {
  int64_t clipped = 0;
  int64_t nonFinite = 0;
};

int16_t toPcm16(double x, Mended& mended) {
  if (!std::isfinite(x)) {
    ++mended.nonFinite;
    return 0;
  }
  if (x > 1.0 || x < -1.0) ++mended.clipped;
  // Full scale 1 is 2^15; +1 itself lands one step above the largest code and is kept there.
  const double scaled = std::clamp(std::nearbyint(x * 32768.0), -32768.0, 32767.0);
  return static_cast<int16_t>(scaled);
}

std::string count(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void warnAbout(const fs::path& file, const Mended& mended) {
  if (mended.clipped == 0 && mended.nonFinite == 0) return;
  std::string text = "Warning: in the WAV file " + rt::quotedFileName(file) + ", ";
  if (mended.clipped > 0) {
    text +=
        count(mended.clipped, "sample beyond full scale was", "samples beyond full scale were") +
        " clipped";
  }
  if (mended.nonFinite > 0) {
    if (mended.clipped > 0) text += " and ";
    text += count(mended.nonFinite, "non-finite sample (NaN or Inf) was",
                  "non-finite samples (NaN or Inf) were") +
            " written as 0";
  }
  rt::consoleLine(text + ".");
}

// Where the data goes: the target itself, or the file a link there points to (replacing the link
// with a file would cut it).
fs::path resolvedTarget(const fs::path& file) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(file, error))) {
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (!error) return resolved;
  }
  return file;
}

// What keeps `target` (a link resolved) from being written, or nothing: a folder that does not
// exist or cannot be written, or a file there that is no regular file or is write-protected.
std::string targetProblem(const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // A name through a loop of links, one too long, a folder that may not be searched.
  if (error && status.type() != fs::file_type::not_found) {
    return rt::fileProblem(error.value(), rt::FileUse::Create, target);
  }
  // Renaming fails onto a folder, and onto a device or a named pipe it would replace that
  // (as root, /dev/null itself).
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return rt::notAFileReason(status.type());
  }
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, error)) {
    return rt::fileProblem(ENOENT, rt::FileUse::Create, target);
  }
#ifndef _WIN32
  // With the effective ids and capabilities (AT_EACCESS), as the writing itself will have them.
  // Renaming would replace a file its owner made read-only: refuse as writing into it would.
  if (fs::exists(status) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return rt::fileProblem(errno, rt::FileUse::Replace, target);
  }
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return rt::fileProblem(errno, rt::FileUse::Create, target);
  }
#endif
  return {};
}

// The file the data goes to, once the name and the target have passed every check that can be
// made before writing.
fs::path checkedTarget(const fs::path& file) {
  if (file.filename().empty() || file.filename() == "." || file.filename() == "..") {
    fail(file, "the name ends in a folder, not a file name");
  }
  const fs::path target = resolvedTarget(file);
  if (const std::string problem = targetProblem(target); !problem.empty()) fail(file, problem);
  return target;
}

}  // namespace

void checkWaveTarget(std::string_view name) { checkedTarget(waveFilePath(name)); }

void writeWave(const rt::NumArray& samples, double rate, std::string_view name) {
  const fs::path file = waveFilePath(name);
  const fs::path target = checkedTarget(file);
  samples.require();
  if (!samples.isReal()) fail(file, "the samples must be real numbers");
  if (!(rate >= 1 && rate <= INT_MAX && rate == std::floor(rate))) {
    fail(file, "the sampling rate " + rt::numberToText(rate) +
                   " is not a whole positive number of samples per second");
  }
  const Layout layout = layoutOf(samples);
  if (2.0 * static_cast<double>(layout.frames) * static_cast<double>(layout.channels) >
      largestDataBytes) {
    fail(file, "the samples do not fit into a WAV file (4 GiB at most)");
  }
  if (layout.channels > largestChannelCount) {
    fail(file, "the samples have " + std::to_string(layout.channels) + " channels, more than the " +
                   std::to_string(largestChannelCount) + " a WAV file can hold here");
  }
  removeStaleTemporaryFiles(target);

  TemporaryFile temporary(target);
  if (temporary.error() != 0) {
    fail(file, rt::fileProblem(temporary.error(), rt::FileUse::Create, temporary.path()));
  }
  const auto writeProblem = [&](int code) {
    return rt::fileProblem(code, rt::FileUse::Create, temporary.path());
  };
  // From here on a failure removes the temporary file first, and says so when it cannot.
  const auto failWritten = [&](const std::string& reason) {
    fail(file, reason + temporary.discard());
  };
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(layout.channels);
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  FileSink sink(temporary.get());
  std::unique_ptr<SNDFILE, CloseSound> sound(
      sf_open_virtual(FileSink::io(), SFM_WRITE, &info, &sink));
  if (!sound) {
    failWritten(sink.error() != 0 ? writeProblem(sink.error()) : "its header cannot be written");
  }

  // Interleave frame by frame from the column-major samples, one block at a time.
  const std::span<const double> data = samples.real();
  const int64_t channels = layout.channels, frames = layout.frames;
  std::vector<int16_t> block(static_cast<size_t>(
      std::min<int64_t>(std::max<int64_t>(frames, 1), framesPerBlock) * channels));
  Mended mended;
  std::string writeError;
  for (int64_t start = 0; start < frames && writeError.empty(); start += framesPerBlock) {
    const int64_t n = std::min(framesPerBlock, frames - start);
    for (int64_t f = 0; f < n; ++f) {
      for (int64_t c = 0; c < channels; ++c) {
        block[static_cast<size_t>(f * channels + c)] =
            toPcm16(data[static_cast<size_t>(c * frames + start + f)], mended);
      }
    }
    if (sf_writef_short(sound.get(), block.data(), n) != n) {
      writeError = sink.error() != 0 ? writeProblem(sink.error()) : "the samples cannot be written";
    }
  }
  // Closing writes the final header; its failure (a full disk) counts like any other.
  const bool closed = sf_close(sound.release()) == 0;
  if (writeError.empty() && sink.error() != 0) writeError = writeProblem(sink.error());
  if (writeError.empty() && !closed) writeError = "the file could not be completed";
  if (!writeError.empty()) failWritten(writeError);
  if (const int code = temporary.flush(); code != 0) failWritten(writeProblem(code));

  // The target may have changed while the data was written.
  if (const std::string problem = targetProblem(target); !problem.empty()) failWritten(problem);
  if (const int code = temporary.moveOnto(target); code != 0) {
    failWritten(rt::fileProblem(code, rt::FileUse::Create, target));
  }
  warnAbout(file, mended);
}

}  // namespace audio
