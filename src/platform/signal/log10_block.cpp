// Compiled with -O3 -ffast-math (src/CMakeLists.txt): the compiler only calls the vector
// logarithm under them. The loop does nothing but call the function, whose special values the
// library keeps; nothing else in this file may rely on IEEE rules.
#include "platform/signal/log10_block.h"

#include <cmath>

namespace dsp {
namespace {

#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void log10Loop(const double* __restrict in, double* __restrict out, long n) {
  for (long i = 0; i < n; ++i) out[i] = std::log10(in[i]);
}

}  // namespace

void log10Block(std::span<const double> in, std::span<double> out) {
  log10Loop(in.data(), out.data(), static_cast<long>(in.size()));
}

}  // namespace dsp
