#include "platform/runtime/memory.h"

#include <fstream>
#include <limits>
#include <string>

#include "platform/runtime/error.h"

namespace rt {

double availableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key, unit;
  double kib = 0;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024.0;
  }
  return std::numeric_limits<double>::max();
}

void requireMemory(double bytes, std::string_view what) {
  if (bytes > availableMemoryBytes()) throwOutOfMemory(what, bytes);
}

}  // namespace rt
