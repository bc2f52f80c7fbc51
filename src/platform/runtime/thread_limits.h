// What the process's threads reserve beside their data, bounded once at program start, before any
// thread starts: every thread but the program's first gets a stack of kThreadStackBytes (the
// system's default is 8 MiB each), and no thread gets an allocator arena of its own (glibc's
// default gives up to eight per core, each reserving 64 MiB of address space and keeping what was
// freed in it): all of them allocate from the program's one heap.
#pragma once

#include <cstddef>

namespace rt {

// The deepest stack one of the program's threads was measured to use is about 20 KiB (the
// compute thread and its workers through a "High" run with 3-D views and its files saved, Qt's
// own threads); this leaves a wide margin for libraries and sanitizer builds.
inline constexpr std::size_t kThreadStackBytes = std::size_t{1} << 20;

void limitThreadReservations();

}  // namespace rt
