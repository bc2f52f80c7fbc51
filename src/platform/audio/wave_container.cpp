#include "platform/audio/wave_container.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace audio {
namespace {

bool seekTo(std::FILE* file, int64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, offset, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Up to `count` bytes at `offset`; fewer at the end of the file.
std::string readAt(std::FILE* file, int64_t offset, int64_t count) {
  std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
  if (!seekTo(file, offset)) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  return bytes;
}

uint32_t number32(std::string_view four, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint8_t>(four[static_cast<size_t>(bigEndian ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

uint32_t number16(std::string_view two, bool bigEndian) {
  const auto first = static_cast<uint8_t>(two[0]), second = static_cast<uint8_t>(two[1]);
  return static_cast<uint32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

std::string bytes32(uint32_t value, bool bigEndian) {
  std::string four(4, '\0');
  for (int i = 0; i < 4; ++i) {
    four[static_cast<size_t>(bigEndian ? 3 - i : i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return four;
}

// The kinds of audio file a user may pick by mistake, by their first bytes.
std::string kindOf(std::string_view head) {
  struct Magic {
    std::string_view bytes;
    const char* kind;
  };
  static constexpr std::array<Magic, 7> magics = {{{"FORM", "AIFF"},
                                                   {"RF64", "RF64"},
                                                   {"BW64", "BW64"},
                                                   {"fLaC", "FLAC"},
                                                   {"OggS", "Ogg"},
                                                   {"caff", "CAF"},
                                                   {".snd", "AU"}}};
  for (const Magic& magic : magics) {
    if (head.substr(0, 4) == magic.bytes) return magic.kind;
  }
  return {};
}

// How much the four bytes at `offset` look like a chunk id: 2 for the ids the reader needs,
// 1 for any four printable characters, 0 for anything else (or the end of the file).
int chunkIdLikeness(std::FILE* file, int64_t offset) {
  const std::string id = readAt(file, offset, 4);
  if (id.size() < 4) return 0;
  if (id == "fmt " || id == "data") return 2;
  const bool printable =
      std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  return printable ? 1 : 0;
}

// Where the chunk after one of `size` bytes that ends at `end` begins. A chunk of odd size is
// followed by a pad byte, but some writers leave it out: the next chunk then begins at `end`
// itself, which shows when only there the bytes look like a chunk id (the pad byte's place wins
// a tie).
int64_t nextChunk(std::FILE* file, int64_t end, uint32_t size) {
  if (size % 2 == 0) return end;
  return chunkIdLikeness(file, end) > chunkIdLikeness(file, end + 1) ? end : end + 1;
}

// A format chunk larger than this is no format chunk (the extensible one has 40 bytes).
constexpr uint32_t largestFormat = 1 << 16;
// The data size of a file whose writer never came back to fill it in.
constexpr uint32_t sizeLeftOpen = 0xFFFFFFFF;

}  // namespace

std::variant<WaveLayout, NotWave, DamagedWave> findWaveLayout(std::FILE* file, int64_t length) {
  const std::string head = readAt(file, 0, 12);
  const std::string_view magic = std::string_view(head).substr(0, 4);
  if (magic != "RIFF" && magic != "RIFX") return NotWave{kindOf(head)};
  if (head.size() < 12) return DamagedWave{"the file ends inside its first 12 bytes"};
  if (head.substr(8, 4) != "WAVE") return NotWave{};

  WaveLayout layout;
  layout.bigEndian = magic == "RIFX";
  bool haveFormat = false, haveData = false;
  // Chunks follow each other, each an id, a 32-bit size and its content padded to even length.
  // The format chunk usually comes first; a data chunk before it is stepped over by its size.
  for (int64_t at = 12; at + 8 <= length && !(haveFormat && haveData);) {
    const std::string header = readAt(file, at, 8);
    if (header.size() < 8) break;
    const std::string_view id = std::string_view(header).substr(0, 4);
    const uint32_t size = number32(std::string_view(header).substr(4, 4), layout.bigEndian);
    const int64_t content = at + 8;
    if (id == "fmt " && !haveFormat) {
      if (size < 16 || size > largestFormat) {
        return DamagedWave{"its format chunk has " + std::to_string(size) + " bytes"};
      }
      layout.format = readAt(file, content, size);
      if (layout.format.size() < size) return DamagedWave{"its format chunk is cut short"};
      const std::string_view fields = layout.format;
      layout.formatTag = static_cast<int>(number16(fields.substr(0, 2), layout.bigEndian));
      layout.channels = number16(fields.substr(2, 2), layout.bigEndian);
      layout.rate = number32(fields.substr(4, 4), layout.bigEndian);
      layout.bitsPerSample = static_cast<int>(number16(fields.substr(14, 2), layout.bigEndian));
      haveFormat = true;
    } else if (id == "data" && !haveData) {
      layout.dataOffset = content;
      layout.dataBytes = std::min<int64_t>(size, length - content);
      // A size left open promises only what the file holds: nothing is missing.
      layout.statedDataBytes = size == sizeLeftOpen ? layout.dataBytes : size;
      haveData = true;
    }
    at = nextChunk(file, content + size, size);
  }
  if (!haveFormat) return DamagedWave{"there is no format chunk"};
  if (!haveData) return DamagedWave{"there is no data chunk"};
  return layout;
}

CanonicalWave::CanonicalWave(std::FILE* file, const WaveLayout& layout)
    : file_(file), layout_(layout) {
  const bool big = layout.bigEndian;
  std::string format = layout.format;
  const auto formatSize = static_cast<uint32_t>(format.size());
  if (format.size() % 2 == 1) format.push_back('\0');
  const int64_t total = 12 + 8 + static_cast<int64_t>(format.size()) + 8 + layout.dataBytes;
  const auto riffSize = static_cast<uint32_t>(std::min<int64_t>(total - 8, 0xFFFFFFFF));
  header_ = std::string(big ? "RIFX" : "RIFF") + bytes32(riffSize, big) + "WAVE" + "fmt " +
            bytes32(formatSize, big) + format + "data" +
            bytes32(static_cast<uint32_t>(layout.dataBytes), big);
}

int64_t CanonicalWave::seek(int64_t offset, int whence) {
  const int64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? length() : 0;
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

int64_t CanonicalWave::read(void* target, int64_t count) {
  auto* out = static_cast<char*>(target);
  int64_t done = 0;
  const auto headerSize = static_cast<int64_t>(header_.size());
  if (position_ < headerSize && count > 0) {
    const int64_t n = std::min(count, headerSize - position_);
    std::memcpy(out, header_.data() + position_, static_cast<size_t>(n));
    done += n;
    position_ += n;
  }
  const int64_t left = std::min(count - done, length() - position_);
  if (left <= 0) return done;
  if (!seekTo(file_, layout_.dataOffset + position_ - headerSize)) {
    if (error_ == 0) error_ = errno;
    return done;
  }
  const auto n = static_cast<int64_t>(std::fread(out + done, 1, static_cast<size_t>(left), file_));
  // The data lies within the file's length: a short read is a failure of the disk.
  if (n < left && std::ferror(file_) && error_ == 0) error_ = errno != 0 ? errno : EIO;
  done += n;
  position_ += n;
  return done;
}

SF_VIRTUAL_IO* CanonicalWave::io() {
  static SF_VIRTUAL_IO callbacks = {
      [](void* view) -> sf_count_t { return static_cast<CanonicalWave*>(view)->length(); },
      [](sf_count_t offset, int whence, void* view) -> sf_count_t {
        return static_cast<CanonicalWave*>(view)->seek(offset, whence);
      },
      [](void* target, sf_count_t count, void* view) -> sf_count_t {
        return static_cast<CanonicalWave*>(view)->read(target, count);
      },
      nullptr,  // never written
      [](void* view) -> sf_count_t { return static_cast<CanonicalWave*>(view)->tell(); },
  };
  return &callbacks;
}

}  // namespace audio
