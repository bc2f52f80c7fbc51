#include "platform/runtime/memory.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include "platform/runtime/error.h"
#include "platform/runtime/memory_ceiling.h"

namespace rt {

double availableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key, unit;
  double kib = 0;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return std::min(kib * 1024.0, memoryCeiling());
  }
  return std::min(std::numeric_limits<double>::max(), memoryCeiling());
}

void requireMemory(double bytes, std::string_view what) {
  if (bytes > availableMemoryBytes()) throwOutOfMemory(what, bytes);
}

}  // namespace rt
