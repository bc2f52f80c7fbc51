// Small helpers shared by the utilities' tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/num_array.h"

namespace utilities_test {

// The rt::Error that `f` throws (a failed expectation when it throws none).
inline rt::Error errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return rt::Error("");
}

// Where an error arose: the innermost frame's function and line.
inline std::string whereOf(const rt::Error& e) {
  if (e.frames().empty()) return "(no frame)";
  return e.frames().front().function + ":" + std::to_string(e.frames().front().line);
}

// Element by element; equal infinities and NaNs count as equal.
inline void expectValuesNear(const std::vector<double>& got, const std::vector<double>& want,
                             double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "element " << i << " is " << got[i];
    } else if (std::isinf(want[i])) {
      EXPECT_EQ(got[i], want[i]) << "element " << i;
    } else {
      EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
    }
  }
}

// The linear convolution by its direct sum.
inline std::vector<double> directConvolution(const std::vector<double>& a,
                                             const std::vector<double>& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<double> out(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  return out;
}

// A repeatable test signal of n samples between -1 and 1.
inline std::vector<double> testSignal(size_t n, double seed) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(seed * (i + 1.0) * (i + 2.0) * 0.37 + seed);
  return x;
}

}  // namespace utilities_test
