// conv_ola2: linear convolution of a long signal with a filter by overlap-add.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// y = h * x as a row of length(x) + length(h) - 1 samples, whatever the shapes of h and x,
// computed block by block: blocks of L samples of x, each convolved with h (as fastconv does)
// and added into y at overlapping positions. L must not be below length(h) - 1.
rt::NumArray conv_ola2(const rt::NumArray& h, const rt::NumArray& x, const rt::NumArray& L);

extern const rt::Declaration conv_ola2Declaration;

}  // namespace utilities
