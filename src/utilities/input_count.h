// Counting the inputs a direct call was given: from the front, up to the first one left out
// (the absent marker), as an argument-list call counts them.
#pragma once

#include <initializer_list>

#include "platform/runtime/num_array.h"

namespace utilities {

inline int givenInputCount(std::initializer_list<const rt::NumArray*> inputs) {
  int n = 0;
  for (const rt::NumArray* in : inputs) {
    if (!in->isDefined()) break;
    ++n;
  }
  return n;
}

}  // namespace utilities
