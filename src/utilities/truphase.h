// truphase: four-quadrant phase angle of each element, in radians.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// phi(k) = atan(im/r) where r >= 0 (a real part of -0 included), else sign(im) pi + atan(im/r);
// a row with one element per element of num. An empty num leaves phi unassigned (an error).
rt::NumArray truphase(const rt::NumArray& num);

extern const rt::Declaration truphaseDeclaration;

}  // namespace utilities
