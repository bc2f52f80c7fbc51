// dbadd: the level in dB of the sum of two amplitudes given as levels in dB.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// out = 20 log10(10^(in1/20) + 10^(in2/20)), element by element (arrays of one size, or an array
// and a scalar). Minus infinity stands for a zero amplitude.
rt::NumArray dbadd(const rt::NumArray& in1, const rt::NumArray& in2);

extern const rt::Declaration dbaddDeclaration;

}  // namespace utilities
