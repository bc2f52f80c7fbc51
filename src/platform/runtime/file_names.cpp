/*
 * Turns the program's backslash-joined file names into host paths, and reads the current folder as
 * text. On Windows, names pass through unchanged.
 */
#include "platform/runtime/file_names.h"

#include <string>

namespace rt {

std::filesystem::path hostPath(std::string_view programName) {
  std::string name(programName);
#ifndef _WIN32
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // A leading backslash means the folder text was empty, so "\res1out" becomes "./res1out" and a
  // name of only separators becomes "."; a name that already starts with "/" keeps its root.
  if (!programName.empty() && programName.front() == '\\') {
    const size_t first = name.find_first_not_of('/');
    name = first == std::string::npos ? std::string(".") : "./" + name.substr(first);
  }
#endif
  return std::filesystem::path(name);
}

std::string currentFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string(".") : here.string();
}

}  // namespace rt
