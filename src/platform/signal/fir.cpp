#include "platform/signal/fir.h"

#include <algorithm>

namespace dsp {

std::vector<double> firFilter(std::span<const double> b, std::span<const double> x) {
  std::vector<double> y(x.size(), 0.0);
  // Tap by tap over the whole signal: each pass is a plain, vectorisable axpy.
  for (size_t k = 0; k < b.size() && k < x.size(); ++k) {
    const double tap = b[k];
    double* out = y.data() + k;
    const double* in = x.data();
    const size_t count = x.size() - k;
    for (size_t n = 0; n < count; ++n) out[n] += tap * in[n];
  }
  return y;
}

}  // namespace dsp
