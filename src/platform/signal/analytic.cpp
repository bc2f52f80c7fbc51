#include "platform/signal/analytic.h"

namespace dsp {

std::vector<Complex> analyticSignal(std::span<const double> x) {
  const auto n = static_cast<int64_t>(x.size());
  if (n == 0) return {};
  const std::vector<Complex> half = realFft(x, n);
  // Bins 1 .. ceil(n/2) - 1 are the positive frequencies; bin n/2 of an even n is its own mirror.
  std::vector<Complex> weighted(static_cast<size_t>(n));
  weighted[0] = half[0];
  const int64_t positiveEnd = (n + 1) / 2;  // one past the last positive-frequency bin
  for (int64_t k = 1; k < positiveEnd; ++k) weighted[k] = 2.0 * half[k];
  if (n % 2 == 0) weighted[n / 2] = half[n / 2];
  return inverseFft(weighted, n);
}

}  // namespace dsp
