/*
 * Tests dsp::analyticSignal and dsp::firFilter against results computed from their definitions.
 * The analytic signal is compared with a direct DFT-based reference for odd, even and tiny
 * lengths, and with envelopes worked out by hand. The FIR filter is compared with the direct
 * convolution sum, starting from a zero state, for several tap sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/signal/analytic.h"
#include "platform/signal/fir.h"

namespace {

using dsp::Complex;

// The analytic signal from its definition: a plain DFT, the weights 1 / 2 / 0, a plain inverse.
std::vector<Complex> analyticByDefinition(const std::vector<double>& x) {
  const auto n = static_cast<int64_t>(x.size());
  std::vector<Complex> spectrum(x.size()), out(x.size());
  for (int64_t k = 0; k < n; ++k) {
    for (int64_t j = 0; j < n; ++j) {
      // Reducing k * j modulo n keeps the angle below 2 pi, which limits rounding error for larger
      // lengths.
      spectrum[k] += x[j] * std::polar(1.0, -2 * std::numbers::pi * ((k * j) % n) / n);
    }
    // Bins 1 up to just below n/2 are doubled, bins above n/2 are zeroed, and bin 0 keeps weight
    // 1. For even n, bin n/2 also keeps weight 1: with n = 4, the weights are 1, 2, 1, 0.
    const bool positive = k > 0 && 2 * k < n;
    const bool negative = 2 * k > n;
    spectrum[k] *= positive ? 2.0 : negative ? 0.0 : 1.0;
  }
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t k = 0; k < n; ++k) {
      out[j] += spectrum[k] * std::polar(1.0, 2 * std::numbers::pi * ((k * j) % n) / n);
    }
    // The inverse DFT carries a factor of 1/n.
    out[j] /= static_cast<double>(n);
  }
  return out;
}

TEST(AnalyticSignalTest, MatchesTheDefinitionForOddAndEvenLengths) {
  for (int n : {1, 2, 3, 4, 5, 8, 13, 16, 99}) {
    SCOPED_TRACE(n);
    std::vector<double> x(static_cast<size_t>(n));
    // An irregular signal with a trend, so that no bin is trivially empty.
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.7 * i * i + 1.3) + 0.1 * i;
    const auto got = dsp::analyticSignal(x);
    const auto want = analyticByDefinition(x);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(got[i].real(), want[i].real(), 1e-12);
      EXPECT_NEAR(got[i].imag(), want[i].imag(), 1e-12);
      // The weights leave the real part unchanged, so it must reproduce x.
      EXPECT_NEAR(got[i].real(), x[i], 1e-12);  // the real part is the signal itself
    }
  }
}

TEST(AnalyticSignalTest, EnvelopesByHand) {
  // A unit impulse over four samples: envelope 1, 0.5, 0, 0.5.
  auto z = dsp::analyticSignal(std::vector<double>{1, 0, 0, 0});
  const double impulse[] = {1, 0.5, 0, 0.5};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::abs(z[i]), impulse[i], 1e-15);
  // A unit tone on an exact bin: flat envelope.
  z = dsp::analyticSignal(std::vector<double>{1, 0, -1, 0});
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::abs(z[i]), 1.0, 1e-15);
  EXPECT_TRUE(dsp::analyticSignal(std::vector<double>{}).empty());
}

TEST(FirFilterTest, MatchesTheDirectSumFromAZeroState) {
  const std::vector<double> x = {1, -2, 3.5, 0, 4, -1, 2};
  const std::vector<std::vector<double>> filters = {
      {1, -0.99}, {0.2, 1, 0.2}, {2}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  for (const auto& b : filters) {
    const auto y = dsp::firFilter(b, x);
    ASSERT_EQ(y.size(), x.size());
    for (size_t n = 0; n < x.size(); ++n) {
      double want = 0;
      // Terms with k > n are left out, which is the same as a zero state before the first sample.
      for (size_t k = 0; k < b.size() && k <= n; ++k) want += b[k] * x[n - k];
      EXPECT_DOUBLE_EQ(y[n], want) << n;
    }
  }
  // Pre-emphasis by hand: y(1) = x(1), y(n) = x(n) - 0.99 x(n - 1).
  const auto y = dsp::firFilter(std::vector<double>{1, -0.99}, std::vector<double>{1, 1});
  EXPECT_DOUBLE_EQ(y[0], 1.0);
  // 1 - 0.99 is not exactly 0.01 in binary, so this value is checked with a tolerance.
  EXPECT_NEAR(y[1], 0.01, 1e-15);
}

}  // namespace
