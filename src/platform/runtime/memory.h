// What memory the program may use. Linux overcommits: an allocation the machine cannot back
// succeeds and the process is killed later, so runs and large images are checked against the
// room left first and refused with a clear out-of-memory error instead.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The room left for the program now: the smallest of the system's available memory
// (MemAvailable), the room under the control group's memory limit and the room under the
// address-space limit, and where it is, in words that follow an amount ("the system has
// available", "left under the memory limit of the program's control group", "left under the
// address-space limit").
struct MemoryRoom {
  double bytes = 0;
  std::string where;
};
MemoryRoom memoryRoom();

// Raises the out-of-memory error, naming the need and the room, when `bytes` exceed the room
// left.
void requireMemory(double bytes, std::string_view what);

}  // namespace rt
