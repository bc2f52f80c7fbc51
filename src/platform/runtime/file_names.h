// File names as the program writes them, turned into names of this host.
//
// The program joins its names with "\" ("<folder>\res1out"). On POSIX hosts "\" is a folder
// separator here, and a name that starts with "\" (a joined name whose folder text was empty)
// lies in the current folder: writing into the file-system root from an empty box would be a
// plain fault. Every file routine of the platform passes its names through hostPath().
#pragma once

#include <filesystem>
#include <string_view>

namespace rt {

std::filesystem::path hostPath(std::string_view programName);
// The current folder as text.
std::string currentFolder();

}  // namespace rt
