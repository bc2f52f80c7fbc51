// pink: one burst of random noise with a 1/f amplitude spectrum above 40 Hz.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// A row of `length` samples (at most 10 Fs - 1) at the sampling rate Fs (a positive whole
// number), scaled so that its largest sample is exactly 1. Every call draws 10 Fs new uniform
// numbers from the process generator.
rt::NumArray pink(const rt::NumArray& length, const rt::NumArray& Fs);

extern const rt::Declaration pinkDeclaration;

}  // namespace utilities
