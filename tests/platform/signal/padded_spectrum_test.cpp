#include "platform/signal/padded_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Powers of bins 1 to N/2 of the full N-point transform of the windowed frame followed by zeros.
std::vector<double> viaFullTransform(const std::vector<double>& window,
                                     const std::vector<double>& frame, int64_t factor) {
  const auto s = static_cast<int64_t>(frame.size());
  std::vector<double> padded(static_cast<size_t>(s));
  for (int64_t j = 0; j < s; ++j) padded[j] = window[j] * frame[j];
  const auto spectrum = dsp::fft(padded, s * factor);
  std::vector<double> power(static_cast<size_t>(s * factor / 2));
  for (size_t i = 0; i < power.size(); ++i) power[i] = std::norm(spectrum[i + 1]);
  return power;
}

TEST(PaddedFrameSpectrumTest, EqualsTheFullTransformForOddAndEvenFactors) {
  struct Case {
    int64_t size, factor;
  } cases[] = {{8, 1}, {8, 2}, {8, 3}, {16, 4}, {16, 5}, {32, 47}, {64, 94}, {6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " x " << c.factor);
    std::vector<double> window(static_cast<size_t>(c.size)), frame(window.size());
    for (int64_t j = 0; j < c.size; ++j) {
      window[j] = 0.54 - 0.46 * std::cos(6.283185307179586 * (j + 1) / (c.size + 1.0));
      frame[j] = std::sin(1.7 * j) + 0.3 * std::cos(0.2 * j * j);
    }
    dsp::PaddedFrameSpectrum spectrum(window, c.factor);
    ASSERT_EQ(spectrum.binCount(), c.size * c.factor / 2);
    std::vector<double> got(static_cast<size_t>(spectrum.binCount()));
    spectrum.powers(frame, got);
    const auto want = viaFullTransform(window, frame, c.factor);
    double peak = 0;
    for (double p : want) peak = std::max(peak, p);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-12 * peak) << i;
    // Read bin by bin, and once each along the runs.
    const int twice = 2 * spectrum.transformScaled(frame);
    std::vector<int> seen(got.size() + 1, 0);
    for (const auto& run : spectrum.runs()) {
      for (int64_t k = 0; k < run.count; ++k) ++seen[run.firstBin + k * c.factor];
    }
    for (size_t i = 1; i <= got.size(); ++i) {
      ASSERT_NEAR(std::ldexp(spectrum.scaledPower(static_cast<int64_t>(i)), twice), want[i - 1],
                  1e-12 * peak)
          << i;
      ASSERT_EQ(seen[i], 1) << "bin " << i;
    }
    EXPECT_EQ(seen[0], 0) << "bin 0 is not one of the image's";
  }
}

// Frames of 1e-180 and 1e180: squared first, their powers would underflow to 0 or overflow to
// infinity. Scaled by a power of two, they are those of the same frame at full scale, exactly
// scaled: log2 of each power plus twice the returned exponent is that of the full-scale power
// plus twice the scale's exponent.
TEST(PaddedFrameSpectrumTest, FramesOfAnyMagnitudeKeepTheirPowersInTheExponent) {
  constexpr int64_t size = 32, factor = 3;
  std::vector<double> window(size), frame(size);
  for (int64_t j = 0; j < size; ++j) {
    window[j] = 0.54 - 0.46 * std::cos(6.283185307179586 * (j + 1) / (size + 1.0));
    frame[j] = 0.7 * std::sin(0.9 * j) + 0.2;
  }
  const auto want = viaFullTransform(window, frame, factor);
  dsp::PaddedFrameSpectrum spectrum(window, factor);
  for (int scale : {-600, 600, 0}) {
    SCOPED_TRACE(scale);
    std::vector<double> scaled(frame);
    for (double& v : scaled) v = std::ldexp(v, scale);
    std::vector<double> got(static_cast<size_t>(spectrum.binCount()));
    const int exponent = spectrum.scaledPowers(scaled, got);
    EXPECT_EQ(exponent, scale) << "the frame's largest sample, 0.9, lies in [0.5, 1)";
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_NEAR(std::log2(got[i]) + 2 * exponent, std::log2(want[i]) + 2 * scale, 1e-9) << i;
    }
  }
}

}  // namespace
