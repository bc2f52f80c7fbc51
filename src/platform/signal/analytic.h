// The discrete analytic signal by the FFT method.
#pragma once

#include <span>
#include <vector>

#include "platform/signal/fft.h"

namespace dsp {

// The analytic signal of real x over its own length n: the inverse transform of x's spectrum with
// bin 0 (and, for even n, bin n/2) kept, the positive-frequency bins doubled and the
// negative-frequency bins cleared. Its real part is x; its magnitude is x's envelope.
std::vector<Complex> analyticSignal(std::span<const double> x);

}  // namespace dsp
