// The host file name of a WAV file the program names.
//
// Names go through rt::hostPath (so "<folder>\res1out" works on every host) and get ".wav" when
// the file's own name, its last component, has no extension. Dots in folder names do not count:
// an output folder "my.dir" or "." must not make "res1out" lose its extension.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace audio {

std::filesystem::path waveFilePath(std::string_view name);
// The name as the errors and warnings quote it: "\"<host path>\"".
std::string quotedFileName(const std::filesystem::path& path);
// The system's text for an errno value, in lower case to continue a sentence
// ("no such file or directory"); a full disk is said in plain words.
std::string systemReason(int code);
// Why a file of `type` (anything but a regular file) can be neither read nor replaced, as a
// phrase that continues a sentence ("it is a folder").
std::string notAFileReason(std::filesystem::file_type type);
// True when both names lead to one existing file, however they are spelt: through links, "."
// and "..", relative or absolute (the same file on the same device).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace audio
