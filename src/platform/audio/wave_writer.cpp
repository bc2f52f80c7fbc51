#include "platform/audio/wave_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "platform/audio/wave_container.h"
#include "platform/audio/wave_file_name.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"

namespace audio {
namespace {

namespace fs = std::filesystem;

constexpr int64_t framesPerBlock = 1 << 16;
// A RIFF file counts its bytes in 32 bits; keep clear of the limit with room for the header.
constexpr double largestDataBytes = 4294967295.0 - 1024.0;

[[noreturn]] void fail(const fs::path& file, const std::string& reason) {
  throw rt::Error("Cannot write the WAV file " + quotedFileName(file) + ": " + reason + ".",
                  rt::ErrorKind::File);
}

int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

bool syncToDisk(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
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
  std::string text = "Warning: in the WAV file " + quotedFileName(file) + ", ";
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

// The name of the temporary file for `target` that a writer with process id `pid` makes: the
// target's own name between a dot and "<pid>-<serial>.tmp", beside it.
std::string temporaryName(const fs::path& target, int pid, unsigned serial) {
  return "." + target.filename().string() + "." + std::to_string(pid) + "-" +
         std::to_string(serial) + ".tmp";
}

#ifndef _WIN32
// The process that made `name`, when `name` is a temporary file of the target whose temporary
// names begin with `prefix` (".<target name>."); nothing for any other name.
std::optional<pid_t> writerOf(std::string_view name, std::string_view prefix) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return std::nullopt;
  auto allDigits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!allDigits(middle.substr(0, dash)) || !allDigits(middle.substr(dash + 1))) {
    return std::nullopt;
  }
  int pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
  if (error != std::errc() || end != middle.data() + dash || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Removes the temporary files of `target` that runs killed while writing it left behind (each
// up to hundreds of MB): those of this user, made by a process that no longer exists. A file of a
// live process, of another user or of another target, and anything that is not a regular file,
// is never touched.
void removeStaleTemporaryFiles(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Listed first and removed afterwards: a folder that changes while it is read may be listed
  // in part only.
  std::vector<fs::path> stale;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<pid_t> writer = writerOf(entry->path().filename().string(), prefix);
    // kill with no signal only asks whether the process exists.
    if (writer && *writer != getpid() && kill(*writer, 0) != 0 && errno == ESRCH) {
      stale.push_back(entry->path());
    }
  }
  for (const fs::path& file : stale) {
    struct stat found {};
    if (lstat(file.c_str(), &found) == 0 && S_ISREG(found.st_mode) && found.st_uid == geteuid()) {
      unlink(file.c_str());
    }
  }
}
#else
void removeStaleTemporaryFiles(const fs::path&) {}
#endif

// The temporary file beside the target; removed unless it was renamed onto the target.
class TemporaryFile {
 public:
  // `shown` is the name the errors quote.
  TemporaryFile(const fs::path& target, const fs::path& shown) {
    static std::atomic<unsigned> serial{0};
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string own = temporaryName(target, processId(), serial++);
      path_ = folder.empty() ? fs::path(own) : folder / own;
      // "x": fails instead of opening a file that already exists.
      file_ = std::fopen(path_.c_str(), "wbx");
      if (file_ != nullptr || errno != EEXIST) break;
    }
    if (file_ == nullptr) fail(shown, systemReason(errno));
  }
  ~TemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!kept_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::FILE* get() const { return file_; }
  const fs::path& path() const { return path_; }
  // Flushes the data to the disk and closes the file: 0, or the errno value of the first step
  // that failed (a full disk often shows only here).
  int finish() {
    int code = 0;
    if (std::fflush(file_) != 0) code = errno;
    if (!syncToDisk(file_) && code == 0) code = errno;
    if (std::fclose(file_) != 0 && code == 0) code = errno;
    file_ = nullptr;
    return code;
  }
  void keep() { kept_ = true; }

 private:
  fs::path path_;
  std::FILE* file_ = nullptr;
  bool kept_ = false;
};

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

void checkTarget(const fs::path& shown, const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // Renaming fails onto a folder, and onto a device or a named pipe it would replace that
  // (as root, /dev/null itself).
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    fail(shown, notAFileReason(status.type()));
  }
#ifndef _WIN32
  // Renaming would replace a file its owner made read-only; refuse as writing into it would.
  if (fs::exists(status) && access(target.c_str(), W_OK) != 0) fail(shown, systemReason(errno));
#endif
}

}  // namespace

void writeWave(const rt::NumArray& samples, double rate, std::string_view name) {
  const fs::path file = waveFilePath(name);
  if (file.filename().empty() || file.filename() == "." || file.filename() == "..") {
    fail(file, "the name ends in a folder, not a file name");
  }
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
  const fs::path target = resolvedTarget(file);
  checkTarget(file, target);
  removeStaleTemporaryFiles(target);

  TemporaryFile temporary(target, file);
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(layout.channels);
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  FileSink sink(temporary.get());
  std::unique_ptr<SNDFILE, CloseSound> sound(
      sf_open_virtual(FileSink::io(), SFM_WRITE, &info, &sink));
  if (!sound) {
    fail(file, sink.error() != 0 ? systemReason(sink.error()) : "its header cannot be written");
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
      writeError = sink.error() != 0 ? systemReason(sink.error()) : "the samples cannot be written";
    }
  }
  // Closing writes the final header; its failure (a full disk) counts like any other.
  const bool closed = sf_close(sound.release()) == 0;
  if (writeError.empty() && sink.error() != 0) writeError = systemReason(sink.error());
  if (writeError.empty() && !closed) writeError = "the file could not be completed";
  if (!writeError.empty()) fail(file, writeError);
  if (const int code = temporary.finish(); code != 0) fail(file, systemReason(code));

  // The target may have changed while the data was written.
  checkTarget(file, target);
  std::error_code error;
  fs::rename(temporary.path(), target, error);
  if (error) fail(file, systemReason(error.value()));
  temporary.keep();
  warnAbout(file, mended);
}

}  // namespace audio
