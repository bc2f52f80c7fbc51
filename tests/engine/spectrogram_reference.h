// A spectrogram pass's image by its definition, made whole, and pooled the way a display pools:
// the independent answer for the display grids that a pass makes without ever holding its image.
// One full-length transform per segment (the short transforms of the program are not used), so
// that images of thousands of rows stay quick.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/signal/fft.h"

namespace engine_test {

// The levels of a pass in dB, column-major: pre-emphasis (1, -0.99); segments of S samples every
// S/8, each weighted by 0.54 - 0.46 cos(2 pi n / (S + 1)), n = 1..S, zero-padded to N = T S
// points; the magnitudes of bins 1 to N/2 divided by the largest within rows f0..f1 (NaN passed
// over), 20 log10 of that.
struct ReferenceImage {
  int64_t rows = 0, cols = 0;
  std::vector<double> levels;
  double at(int64_t row, int64_t col) const {  // from 0
    return levels[static_cast<size_t>(col * rows + row)];
  }
};

inline ReferenceImage referenceImage(const std::vector<double>& x, int64_t S, int64_t T, int64_t f0,
                                     int64_t f1) {
  constexpr double kPi = 3.141592653589793;
  const int64_t hop = S / 8, N = S * T;
  std::vector<double> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) y[n] = x[n] - (n > 0 ? 0.99 * x[n - 1] : 0.0);
  ReferenceImage ref;
  ref.rows = N / 2;
  ref.cols = static_cast<int64_t>(x.size()) / hop - 8 + 1;
  std::vector<double> magnitude(static_cast<size_t>(ref.rows * ref.cols));
  std::vector<double> segment(static_cast<size_t>(S));
  for (int64_t k = 0; k < ref.cols; ++k) {
    for (int64_t j = 0; j < S; ++j) {
      segment[j] = (0.54 - 0.46 * std::cos(2 * kPi * static_cast<double>(j + 1) /
                                           static_cast<double>(S + 1))) *
                   y[k * hop + j];
    }
    const std::vector<dsp::Complex> X = dsp::realFft(segment, N);
    for (int64_t i = 1; i <= ref.rows; ++i) magnitude[k * ref.rows + i - 1] = std::abs(X[i]);
  }
  double M = std::numeric_limits<double>::quiet_NaN();
  for (int64_t k = 0; k < ref.cols; ++k) {
    for (int64_t r = f0; r <= f1; ++r) {
      const double m = magnitude[k * ref.rows + r - 1];
      if (!std::isnan(m)) M = std::isnan(M) ? m : std::max(M, m);
    }
  }
  for (double m : magnitude) ref.levels.push_back(20 * std::log10(m / M));
  return ref;
}

// Rows first .. first + count - 1 (from 0) of every column pooled into at most 2048 x 2048
// cells: blocks of ceil(count / 2048) rows and ceil(cols / 2048) columns, each cell the largest
// value of its block, NaN only where the whole block is NaN. Column-major, cellRows x cellCols.
struct Pooled {
  int64_t cellRows = 0, cellCols = 0;
  std::vector<double> cells;
};

inline Pooled pooledReference(const ReferenceImage& ref, int64_t first, int64_t count) {
  const int64_t rowBlock = (count + 2047) / 2048, colBlock = (ref.cols + 2047) / 2048;
  Pooled out;
  out.cellRows = (count + rowBlock - 1) / rowBlock;
  out.cellCols = (ref.cols + colBlock - 1) / colBlock;
  for (int64_t cc = 0; cc < out.cellCols; ++cc) {
    for (int64_t cr = 0; cr < out.cellRows; ++cr) {
      double cell = std::numeric_limits<double>::quiet_NaN();
      for (int64_t c = cc * colBlock; c < std::min(ref.cols, (cc + 1) * colBlock); ++c) {
        for (int64_t r = cr * rowBlock; r < std::min(count, (cr + 1) * rowBlock); ++r) {
          const double v = ref.at(first + r, c);
          if (std::isnan(cell) || v > cell) cell = v;
        }
      }
      out.cells.push_back(cell);
    }
  }
  return out;
}

// A level as the program keeps it against the reference. The program holds levels in single
// precision relative to a reference near the signal's strongest components, and takes off the
// band's largest level (rounded alike): near the top of the range that is within two half units
// of the last place of values up to 64 dB, 1e-5 dB, and a few units of the last place further
// down; far down, where the transforms' rounding decides the digits, within 1e-9 in amplitude.
// Infinities and NaN exactly.
inline bool sameLevel(double got, double want) {
  if (std::isnan(want) || std::isinf(want)) {
    return (std::isnan(want) && std::isnan(got)) || got == want;
  }
  return std::fabs(got - want) <= 1e-5 + 2.5e-7 * std::fabs(want) ||
         std::fabs(std::pow(10.0, got / 20) - std::pow(10.0, want / 20)) <=
             1e-9 * (1 + std::pow(10.0, want / 20));
}

// Cells against the pooled reference; the first few that differ are reported.
inline void expectCells(const double* got, const Pooled& want) {
  int wrong = 0;
  for (size_t i = 0; i < want.cells.size() && wrong < 5; ++i) {
    if (!sameLevel(got[i], want.cells[i])) {
      ++wrong;
      ADD_FAILURE() << "cell row " << static_cast<int64_t>(i) % want.cellRows << ", column "
                    << static_cast<int64_t>(i) / want.cellRows << ": " << got[i] << " dB, want "
                    << want.cells[i] << " dB";
    }
  }
}

}  // namespace engine_test
