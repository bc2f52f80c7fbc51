// Finite impulse response filtering.
#pragma once

#include <span>
#include <vector>

namespace dsp {

// x filtered by the taps b from a zero state: y[n] = sum_k b[k] x[n - k], with x[m] = 0 for m < 0.
// y has the length of x.
std::vector<double> firFilter(std::span<const double> b, std::span<const double> x);

}  // namespace dsp
