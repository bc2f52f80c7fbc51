#include "platform/audio/wave_file_name.h"

#include <cctype>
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
  std::string reason = std::strerror(code);
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

}  // namespace audio
