// What fft22 and fftplot share: the level spectrum on the 1 Hz grid and the notice about
// signals longer than the transform.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/num_array.h"

namespace utilities {

// The transform length given as a sampling rate: a whole number not below 0, else an error.
int64_t transformLengthOf(const rt::NumArray& Fs);

// 20 log10 |X[k]| for k = 0 to n - 1, X the n-point transform of the signal (zero-extended or cut
// to n samples). A zero magnitude gives -Inf.
std::vector<double> levelSpectrumDb(const rt::NumArray& signal, int64_t n);

// Displays "Fs < size of input vector.  OK?" as the value of ans.
void showLongerThanFsNotice();

}  // namespace utilities
