/*
 * Checks that dsp::fillUniform01 gives numbers in [0, 1) with mean near one half. It also checks
 * that dsp::UniformSeedForTests makes the shared generator repeat within its scope, with
 * fillUniform01 and uniform01 drawing the same sequence.
 */
#include "platform/signal/uniform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(UniformTest, NumbersLieInTheHalfOpenUnitInterval) {
  std::vector<double> v(100000);
  dsp::fillUniform01(v);
  double lo = 1, hi = 0, sum = 0;
  for (double x : v) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    sum += x;
  }
  EXPECT_GE(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  // The mean of 100000 uniform numbers has a standard deviation near 0.0009, so 0.01 allows more
  // than ten of them.
  EXPECT_NEAR(sum / v.size(), 0.5, 0.01);
}

TEST(UniformTest, ProcessGeneratorNeverRepeatsAndSeededOnesRepeat) {
  std::vector<double> a(8), b(8);
  dsp::fillUniform01(a);
  dsp::fillUniform01(b);
  EXPECT_NE(a, b);

  std::vector<double> first(8), second(8);
  {
    dsp::UniformSeedForTests seed(42);
    dsp::fillUniform01(first);
  }
  {
    dsp::UniformSeedForTests seed(42);
    for (double& x : second) x = dsp::uniform01();
  }
  EXPECT_EQ(first, second);
  // After the scope the process generator carries on with new numbers.
  std::vector<double> after(8);
  dsp::fillUniform01(after);
  EXPECT_NE(after, first);
}

}  // namespace
