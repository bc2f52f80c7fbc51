#include "platform/audio/wave_file_name.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/runtime/file_names.h"

namespace audio {

std::filesystem::path waveFilePath(std::string_view name) {
  std::filesystem::path path = rt::hostPath(name);
  // "name." has the extension "."; a leading dot (".take") starts a name, not an extension.
  const std::filesystem::path own = path.filename();
  if (!own.empty() && !own.has_extension() && own != "." && own != "..") path += ".wav";
  return path;
}

std::string quotedFileName(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::string systemReason(int code) {
  // The system's texts for these name no disk; they are what a user meets most.
  if (code == ENOSPC) return "the disk is full";
#ifdef EDQUOT
  if (code == EDQUOT) return "the disk quota is used up";
#endif
  std::string reason = std::strerror(code);
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

std::string notAFileReason(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      return "it is a folder";
    case file_type::fifo:
      return "it is a named pipe, not a file";
    case file_type::character:
    case file_type::block:
      return "it is a device, not a file";
    case file_type::socket:
      return "it is a socket, not a file";
    default:
      return "it is not a regular file";
  }
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;  // a name that leads nowhere is no file
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace audio
