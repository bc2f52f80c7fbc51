// Transparent huge pages for large blocks (huge_pages.cpp).
#pragma once

#include <cstddef>

namespace rt {

// Blocks from this size on are worth advising: wherever they lie, they hold a whole huge page.
inline constexpr std::size_t kHugePageAdviceBytes = std::size_t{4} << 20;

// Asks the system to back the whole pages of `block` with huge pages when they are first touched:
// one page fault per 2 MiB instead of one per 4 KiB, which under virtualisation is most of the
// cost of writing fresh memory. Only a hint, and only for pages not touched yet (a block the
// heap hands out again keeps the pages it has); nothing where the system has no such pages.
void adviseHugePages(void* block, std::size_t bytes);

}  // namespace rt
