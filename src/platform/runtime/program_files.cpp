#include "platform/runtime/program_files.h"

#include <optional>
#include <system_error>

#include "platform/runtime/file_names.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// The program's executable, or an empty path where the host does not say.
fs::path executable() {
#if defined(__linux__)
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self;
#endif
  return {};
}

std::optional<fs::path>& chosenFolder() {
  static std::optional<fs::path> folder;
  return folder;
}

bool isThere(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// A bare name, or a name whose folder is the current folder.
bool inCurrentFolder(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  return fs::equivalent(folder, fs::current_path(error), error) && !error;
}

}  // namespace

const fs::path& programDataFolder() {
  std::optional<fs::path>& folder = chosenFolder();
  if (!folder) folder = dataFolderBeside(executable());
  return *folder;
}

fs::path dataFolderBeside(const fs::path& program) {
  if (program.empty()) return {};
  // Relative to the program's folder; both are set by the build (see src/CMakeLists.txt).
  for (const char* relative : {TAVRIN_INSTALLED_DATA_FROM_BIN, TAVRIN_BUILD_DATA_FROM_BIN}) {
    const fs::path folder = (program.parent_path() / relative).lexically_normal();
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
  }
  return {};
}

void setProgramDataFolder(fs::path folder) { chosenFolder() = std::move(folder); }

std::string findProgramFile(std::string_view name) {
  const fs::path path = hostPath(name);
  if (!path.has_filename() || isThere(path) || !inCurrentFolder(path)) return std::string(name);
  const fs::path& data = programDataFolder();
  if (data.empty()) return std::string(name);
  const fs::path there = data / path.filename();
  return isThere(there) ? there.string() : std::string(name);
}

}  // namespace rt
