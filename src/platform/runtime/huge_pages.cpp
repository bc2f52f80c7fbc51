// Large blocks on transparent huge pages.
//
// A block of many megabytes (a long run's signals hold a gigabyte and more) is faulted in page by
// page when it is first written. With 4 KiB pages that is hundreds of thousands of page faults,
// each costly under virtualisation; on huge pages it is 512 times fewer. Linux gives huge pages
// to a range only when asked before the range is touched (transparent huge pages in "madvise"
// mode), so the global operator new is replaced here: every block still comes from malloc (and
// goes back through the library's operator delete, which frees it), and a block of 32 MiB or more,
// which glibc always maps freshly, is advised before it is handed out. Smaller blocks that are
// written whole at once (display grids) are advised by their allocator.
//
// The replaced operator new is left out of sanitizer builds, whose run-time supplies its own.
#include "platform/runtime/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace rt {

void adviseHugePages(void* block, std::size_t bytes) {
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace rt

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)

namespace {

constexpr std::size_t kHugeBlock = std::size_t{32} << 20;

}  // namespace

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) {
      if (size >= kHugeBlock) rt::adviseHugePages(block, size);
      return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

#endif
