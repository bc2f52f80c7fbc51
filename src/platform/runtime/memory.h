// A check before large allocations. Linux overcommits: an allocation the machine cannot back
// succeeds and the process is killed later, so large images are checked against the memory
// available first and refused with a clear out-of-memory error instead.
#pragma once

#include <string_view>

namespace rt {

// Bytes of memory the system reports as available now (MemAvailable), or a large number when
// unknown.
double availableMemoryBytes();
// Raises the out-of-memory error when `bytes` exceed what is available.
void requireMemory(double bytes, std::string_view what);

}  // namespace rt
