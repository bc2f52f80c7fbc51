// climits1: colour limits for an image, leaving out a marker value.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// [round(m), 0], m the smallest element of input1 when every element equal to find1 counts as 0
// (NaN elements are ignored; m is NaN only when all are NaN).
rt::NumArray climits1(const rt::NumArray& input1, const rt::NumArray& find1);

extern const rt::Declaration climits1Declaration;

}  // namespace utilities
