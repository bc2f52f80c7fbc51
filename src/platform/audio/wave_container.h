// What the sample library gets to see of a WAV file.
//
// libsndfile parses every chunk of a WAV file, metadata included, and damaged metadata can send
// its parser into an endless loop (a 135-byte file with a bad LIST chunk hangs it inside the
// open call), which would freeze the whole program on one bad file a user picks. Other
// formats' parsers carry the same risk. So the reader shows the library only a canonical WAV file
// built from the original: a RIFF header, the original's "fmt " chunk as found, and a "data"
// chunk whose bytes are read from the original file in place. Metadata chunks are never parsed,
// and files that are not RIFF WAVE never reach the library. The samples themselves, their
// encoding and the format chunk's checks stay the library's.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

namespace audio {

// The most channels the library reads or writes in one file.
constexpr int64_t largestChannelCount = 1024;

// Where the parts the library needs lie in the original file.
struct WaveLayout {
  bool bigEndian = false;  // "RIFX": sizes and samples in big-endian order
  std::string format;      // the "fmt " chunk's content, as found
  // The format chunk's first fields as stated, before the library checks them.
  int formatTag = 0;  // 1 integer PCM, 3 floating point, 0xFFFE extensible, ...
  int64_t channels = 0;
  int64_t rate = 0;  // sample frames per second, 0 to 2^32 - 1
  int bitsPerSample = 0;
  int64_t dataOffset = 0;       // the first byte of the data chunk's content
  int64_t dataBytes = 0;        // its size, cut to what the file holds
  int64_t statedDataBytes = 0;  // its size as its header states it (more in a cut-off file)
};

// Why a file is refused before the library sees it.
struct NotWave {
  std::string kind;  // "AIFF", "FLAC", ...; empty when the file is of no kind we name
};
struct DamagedWave {
  std::string reason;  // a phrase that continues a sentence ("there is no data chunk")
};

// Reads the chunk headers of `file` (`length` bytes).
std::variant<WaveLayout, NotWave, DamagedWave> findWaveLayout(std::FILE* file, int64_t length);

// The canonical file over an original: hand io() and the view itself to sf_open_virtual. The view
// must outlive the library's handle; `file` must stay open as long.
class CanonicalWave {
 public:
  CanonicalWave(std::FILE* file, const WaveLayout& layout);
  static SF_VIRTUAL_IO* io();

  int64_t length() const { return static_cast<int64_t>(header_.size()) + layout_.dataBytes; }
  int64_t seek(int64_t offset, int whence);
  int64_t read(void* target, int64_t count);
  int64_t tell() const { return position_; }
  // The errno value of the first read of the original that failed, or 0.
  int error() const { return error_; }

 private:
  std::FILE* file_;
  WaveLayout layout_;
  std::string header_;  // RIFF header, format chunk and the data chunk's header
  int64_t position_ = 0;
  int error_ = 0;
};

}  // namespace audio
