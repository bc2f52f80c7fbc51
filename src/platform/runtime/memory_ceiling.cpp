/*
 * Keeps one process-wide ceiling: each MemoryCeiling lowers it to the smaller value while it lives
 * and restores the previous value when destroyed.
 */
#include "platform/runtime/memory_ceiling.h"

#include <algorithm>
#include <limits>

namespace rt {
namespace {

double ceiling = std::numeric_limits<double>::infinity();

}  // namespace

MemoryCeiling::MemoryCeiling(double bytes) : previous_(ceiling) {
  ceiling = std::min(ceiling, bytes);
}

MemoryCeiling::~MemoryCeiling() { ceiling = previous_; }

double memoryCeiling() { return ceiling; }

}  // namespace rt
