#include "platform/signal/analytic.h"

namespace dsp {

std::vector<Complex> analyticSignal(std::span<const double> x) {
  const auto n = static_cast<int64_t>(x.size());
  if (n == 0) return {};
  // One forward plan serves both directions: the inverse of Z is conj(forward(conj(Z))) / n. For
  // a length with a large prime factor the plan takes many times longer to make than to run, and
  // a run takes the envelopes of several signals of one such length.
  std::vector<Complex> z(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) z[i] = x[i];
  complexForwardInPlace(z, n);
  // Bins 1 .. ceil(n/2) - 1 are the positive frequencies, doubled; bin n/2 of an even n is its own
  // mirror and, like bin 0, kept; the negative frequencies are cleared.
  const int64_t positiveEnd = (n + 1) / 2;  // one past the last positive-frequency bin
  z[0] = std::conj(z[0]);
  for (int64_t k = 1; k < positiveEnd; ++k) z[k] = std::conj(2.0 * z[k]);
  if (n % 2 == 0) z[n / 2] = std::conj(z[n / 2]);
  for (int64_t k = n / 2 + 1; k < n; ++k) z[k] = 0;
  complexForwardInPlace(z, n);
  const double scale = 1.0 / static_cast<double>(n);
  for (Complex& v : z) v = std::conj(v) * scale;
  return z;
}

}  // namespace dsp
