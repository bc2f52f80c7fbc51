// Base-10 logarithms of many values at once: the conversion to dB of a spectrogram's hundreds of
// millions of powers. Vectorised (the C library's vector logarithm, four lanes with AVX2 where
// the processor has it), within an ulp or two of std::log10 and with the same special values:
// -Inf for 0, NaN for negative numbers and NaN, Inf for Inf; subnormal inputs are not flushed.
#pragma once

#include <span>

namespace dsp {

// out[i] = log10(in[i]); `out` holds at least as many values as `in`.
void log10Block(std::span<const double> in, std::span<double> out);

}  // namespace dsp
