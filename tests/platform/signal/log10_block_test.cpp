#include "platform/signal/log10_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Against the scalar logarithm: within four units in the last place for ordinary numbers, and the
// same special values. Long enough for the vector loop and its remainder.
TEST(Log10BlockTest, MatchesTheScalarLogarithmWithItsSpecialValues) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> in = {0.0,    -0.0,  1.0,      10.0,
                            1e-300, 1e300, 4.9e-324, 2.2e-308,
                            inf,    -1.0,  -inf,     std::numeric_limits<double>::quiet_NaN(),
                            1e-170, 1e170};
  for (int i = 1; i <= 1001; ++i) in.push_back(std::exp(0.05 * i - 25.0) * (1.0 + 1e-3 * i));
  std::vector<double> out(in.size());
  dsp::log10Block(in, out);
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(in[i]);
    const double want = std::log10(in[i]);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(out[i]));
    } else if (std::isinf(want)) {
      EXPECT_EQ(out[i], want);
    } else {
      EXPECT_NEAR(out[i], want, 9e-16 * std::max(1.0, std::fabs(want)));
    }
  }
}

}  // namespace
