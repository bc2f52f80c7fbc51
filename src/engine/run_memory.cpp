#include "engine/run_memory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/runtime/memory.h"
#include "platform/runtime/number_text.h"

namespace engine {

double runPeakBytes(const RunShape& shape) {
  const double n = static_cast<double>(shape.lensig);
  const double doubles = shape.high ? 30 * n : 12 * n;
  return 8 * doubles + 64.0 * (1 << 20);
}

void requireRunMemory(const RunShape& shape) {
  const double seconds = static_cast<double>(shape.lensig) / shape.Fs;
  char length[32];
  const auto end =
      std::to_chars(length, length + sizeof length, seconds, std::chars_format::fixed, 1);
  rt::requireMemory(runPeakBytes(shape), "this run of " + std::string(length, end.ptr) +
                                             " s of source at " + rt::numberToText(shape.Fs) +
                                             " Hz");
}

}  // namespace engine
