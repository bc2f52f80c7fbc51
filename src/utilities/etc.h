// etc: the energy-time curve of a signal, the envelope of its analytic signal in dB.
#pragma once

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace utilities {

// z = 20 log10(|analytic signal of real(h)|), sample by sample, in the shape of h (along its
// length for a row or a column; down each column of a matrix). A zero envelope gives -Inf.
rt::NumArray etc(const rt::NumArray& h);

extern const rt::Declaration etcDeclaration;

}  // namespace utilities
