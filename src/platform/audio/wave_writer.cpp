#include "platform/audio/wave_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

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

// The library's message without its closing full stop, so that it fits into a sentence.
std::string libraryReason(SNDFILE* sound) {
  std::string reason = sf_strerror(sound);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  return reason;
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

// The temporary file beside the target; removed unless it was renamed onto the target.
class TemporaryFile {
 public:
  // `shown` is the name the errors quote.
  TemporaryFile(const fs::path& target, const fs::path& shown) {
    static std::atomic<unsigned> serial{0};
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string own = "." + target.filename().string() + "." + std::to_string(processId()) +
                              "-" + std::to_string(serial++) + ".tmp";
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
  // Flushes the data to the disk and closes the file; false when either fails.
  bool finish() {
    const bool synced = syncToDisk(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return synced && closed;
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
  if (fs::is_directory(status)) fail(shown, "it is a folder");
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
  const fs::path target = resolvedTarget(file);
  checkTarget(file, target);

  TemporaryFile temporary(target, file);
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(layout.channels);
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open_fd(fileno(temporary.get()), SFM_WRITE, &info, SF_FALSE);
  if (sound == nullptr) fail(file, libraryReason(nullptr));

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
    if (sf_writef_short(sound, block.data(), n) != n) writeError = libraryReason(sound);
  }
  // Closing writes the final header; its failure (a full disk) counts like any other.
  if (sf_close(sound) != 0 && writeError.empty()) writeError = "the file could not be completed";
  if (!writeError.empty()) fail(file, writeError);
  if (!temporary.finish()) fail(file, systemReason(errno));

  std::error_code error;
  fs::rename(temporary.path(), target, error);
  if (error) fail(file, error.message());
  temporary.keep();
  warnAbout(file, mended);
}

}  // namespace audio
