// What a folder holds, to show that a refused write left every entry as it was.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/wave_files.h"

namespace test_support {

// Every entry of a folder by name: a file's content, where a link leads, or the kind of anything
// else ("<folder>", "<fifo>", ...). Nothing but regular files is opened (a named pipe would block).
inline std::map<std::string, std::string> folderEntries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      found[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_regular_file()) {
      found[name] = bytesOf(entry.path());
    } else if (entry.is_directory()) {
      found[name] = "<folder>";
    } else if (entry.is_fifo()) {
      found[name] = "<fifo>";
    } else if (entry.is_socket()) {
      found[name] = "<socket>";
    } else {
      found[name] = "<device>";
    }
  }
  return found;
}

}  // namespace test_support
