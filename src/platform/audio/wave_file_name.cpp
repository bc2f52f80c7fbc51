#include "platform/audio/wave_file_name.h"

#include "platform/runtime/file_names.h"

namespace audio {

std::filesystem::path waveFilePath(std::string_view name) {
  std::filesystem::path path = rt::hostPath(name);
  // "name." has the extension "."; a leading dot (".take") starts a name, not an extension.
  const std::filesystem::path own = path.filename();
  if (!own.empty() && !own.has_extension() && own != "." && own != "..") path += ".wav";
  return path;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;  // a name that leads nowhere is no file
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace audio
