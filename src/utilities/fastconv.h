// fastconv: full linear convolution of two vectors by one FFT of a power-of-two length.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// z = x * y, length(x) + length(y) - 1 real samples (the real part of the product's inverse
// transform) in the orientation of the inputs. Both must be rows or both columns; a single
// element goes with either.
rt::NumArray fastconv(const rt::NumArray& x, const rt::NumArray& y);

extern const rt::Declaration fastconvDeclaration;

}  // namespace utilities
