// The host file name of a WAV file the program names.
//
// Names go through rt::hostPath (so "<folder>\res1out" works on every host) and get ".wav" when
// the file's own name, its last component, has no extension. Dots in folder names do not count:
// an output folder "my.dir" or "." must not make "res1out" lose its extension.
#pragma once

#include <filesystem>
#include <string_view>

namespace audio {

std::filesystem::path waveFilePath(std::string_view name);
// True when both names lead to one existing file, however they are spelt: through links, "."
// and "..", relative or absolute (the same file on the same device).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace audio
