// Data shaped like a run's largest figures, for the drawing benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/runtime/num_array.h"

namespace bench_data {

// 1·step, 2·step, … n·step as a row.
inline rt::NumArray axis(int64_t n, double step) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<double>(i + 1) * step;
  return rt::NumArray::row(std::move(v));
}

// Levels in dB with silent columns of minus infinity, as a spectrogram of pink-noise bursts has.
inline rt::NumArray spectrogramImage(int64_t rows, int64_t cols) {
  std::vector<double> v(static_cast<size_t>(rows * cols));
  for (int64_t c = 0; c < cols; ++c) {
    const bool silent = (c / 200) % 3 == 2;
    double* column = v.data() + c * rows;
    for (int64_t r = 0; r < rows; ++r) {
      column[r] = silent ? -INFINITY : -0.003 * static_cast<double>(r) - 0.001 * (c % 97);
    }
  }
  return rt::NumArray::matrix(rows, cols, std::move(v));
}

}  // namespace bench_data
