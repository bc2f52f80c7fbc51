#include "platform/runtime/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/memory_ceiling.h"

namespace rt {
namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

// The value after `key` in a file of "key value [unit]" lines, in bytes when the unit is kB.
std::optional<double> fieldOf(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, unit;
    double value = 0;
    if (!(words >> name >> value) || name != key) continue;
    words >> unit;
    return unit == "kB" ? value * 1024 : value;
  }
  return std::nullopt;
}

// A file holding one number, or "max" (no limit).
std::optional<double> numberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  if (text == "max") return kUnlimited;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

// The room under one control group's limit: the limit less what it holds, its page cache counting
// as free (the system gives that back when asked).
double roomUnder(std::optional<double> limit, std::optional<double> used,
                 std::optional<double> cache) {
  // Version 1 writes a huge number for "no limit".
  if (!limit || !used || *limit >= 0x1p62) return kUnlimited;
  return std::max(0.0, *limit - *used + cache.value_or(0));
}

// The room under the memory limits of the control groups the process belongs to (version 2: the
// group and each group above it; version 1: the memory controller's group).
double controlGroupRoom() {
  namespace fs = std::filesystem;
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  double room = kUnlimited;
  while (std::getline(groups, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const fs::path path = fs::path(line.substr(second + 1)).relative_path();
    if (controllers.empty()) {
      for (fs::path group = fs::path("/sys/fs/cgroup") / path;; group = group.parent_path()) {
        room = std::min(
            room, roomUnder(numberIn(group / "memory.max"), numberIn(group / "memory.current"),
                            fieldOf(group / "memory.stat", "inactive_file")));
        if (group == "/sys/fs/cgroup" || !group.has_parent_path()) break;
      }
    } else if (controllers == "memory") {
      const fs::path group = fs::path("/sys/fs/cgroup/memory") / path;
      room = std::min(room, roomUnder(numberIn(group / "memory.limit_in_bytes"),
                                      numberIn(group / "memory.usage_in_bytes"),
                                      fieldOf(group / "memory.stat", "total_inactive_file")));
    }
  }
  return room;
}

// The room under the address-space limit: the limit less the address space in use, less a tenth
// of that for what is reserved beside the data (threads' stacks, the allocator's arenas).
double addressSpaceRoom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  const double used = fieldOf("/proc/self/status", "VmSize:").value_or(0);
  return 0.9 * std::max(0.0, static_cast<double>(limit.rlim_cur) - used);
}

}  // namespace

MemoryRoom memoryRoom() {
  MemoryRoom room{fieldOf("/proc/meminfo", "MemAvailable:").value_or(kUnlimited),
                  "the system has available"};
  const auto narrower = [&](double bytes, const char* where) {
    if (bytes < room.bytes) room = {bytes, where};
  };
  narrower(controlGroupRoom(), "left under the memory limit of the program's control group");
  narrower(addressSpaceRoom(), "left under the address-space limit");
  narrower(memoryCeiling(), "the system has available");
  return room;
}

void requireMemory(double bytes, std::string_view what) {
  const MemoryRoom room = memoryRoom();
  if (bytes > room.bytes) throwOutOfMemory(what, bytes, room.bytes, room.where);
}

}  // namespace rt
