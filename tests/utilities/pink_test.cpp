#include "utilities/pink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/runtime/array_ops.h"
#include "platform/signal/fft.h"
#include "platform/signal/uniform.h"
#include "test_helpers.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::whereOf;

// The amplitude shape written out by hand: 5 Fs elements, element i for i/10 Hz.
std::vector<double> handShape(int fs) {
  std::vector<double> pnk(static_cast<size_t>(5 * fs));
  for (int i = 1; i <= 5 * fs; ++i) {
    pnk[i - 1] = i <= 99 ? 0.0 : i <= 400 ? 0.025 : i == 5 * fs ? 0.0 : 10.0 / i;
  }
  return pnk;
}

// The burst by the literal steps: draws for x then y, shaped, mirrored without conjugation,
// the full complex inverse transform (a plain sum when `plain`), real part, cut, scaled.
std::vector<double> literalPink(int length, int fs, uint64_t seed, bool plain) {
  const std::vector<double> pnk = handShape(fs);
  const size_t q = pnk.size();
  std::vector<double> x(q), y(q);
  {
    dsp::UniformSeedForTests generator(seed);
    dsp::fillUniform01(x);
    dsp::fillUniform01(y);
  }
  std::vector<dsp::Complex> z(2 * q - 1);
  for (size_t i = 0; i < q; ++i)
    z[i] = dsp::Complex((2 * x[i] - 1) * pnk[i], (2 * y[i] - 1) * pnk[i]);
  for (size_t m = 1; m < q; ++m) z[q - 1 + m] = z[q - 1 - m];
  const auto n = static_cast<int64_t>(z.size());
  std::vector<double> out(static_cast<size_t>(length));
  if (plain) {
    for (int j = 0; j < length; ++j) {
      long double sum = 0;
      for (int64_t k = 0; k < n; ++k) {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * ((k * j) % n) / n;
        sum += z[k].real() * std::cos(angle) - z[k].imag() * std::sin(angle);
      }
      out[j] = static_cast<double>(sum / n);
    }
  } else {
    const auto z2 = dsp::inverseFft(z, n);
    for (int j = 0; j < length; ++j) out[j] = z2[j].real();
  }
  const double peak = *std::max_element(out.begin(), out.end());
  for (double& v : out) v /= peak;
  return out;
}

std::vector<double> seededPink(int length, int fs, uint64_t seed) {
  dsp::UniformSeedForTests generator(seed);
  return utilities::pink(NumArray::scalar(length), NumArray::scalar(fs)).realData();
}

TEST(PinkTest, MatchesThePlainInverseSumOfTheShapedSpectrum) {
  for (int fs : {100, 101}) {
    SCOPED_TRACE(fs);
    const int n = 10 * fs - 1;
    const auto got = seededPink(n, fs, 7);
    utilities_test::expectValuesNear(got, literalPink(n, fs, 7, true), 1e-10);
  }
}

TEST(PinkTest, ShapeAtFs4096) {
  // The whole burst of 10 Fs - 1 samples against the literal steps with the hand-written shape
  // (0 up to 9.9 Hz, 0.025 from 10 to 40 Hz, 10/i above, 0 at Fs/2).
  const int fs = 4096, n = 10 * fs - 1;
  const auto got = seededPink(n, fs, 11);
  ASSERT_EQ(static_cast<int>(got.size()), n);
  utilities_test::expectValuesNear(got, literalPink(n, fs, 11, false), 1e-11);
  EXPECT_EQ(*std::max_element(got.begin(), got.end()), 1.0);
}

TEST(PinkTest, LengthLimitIsTenFsMinusOne) {
  const int fs = 100;
  EXPECT_EQ(utilities::pink(NumArray::scalar(10 * fs - 1), NumArray::scalar(fs)).cols(),
            10 * fs - 1);
  const rt::Error e =
      errorOf([] { utilities::pink(NumArray::scalar(10 * fs), NumArray::scalar(fs)); });
  EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
  EXPECT_EQ(whereOf(e), "pink:32");
}

TEST(PinkTest, ScaledToAMaximumOfExactlyOneAndNewEveryCall) {
  const NumArray a = utilities::pink(NumArray::scalar(2000), NumArray::scalar(1024));
  const NumArray b = utilities::pink(NumArray::scalar(2000), NumArray::scalar(1024));
  EXPECT_EQ(a.rows(), 1);
  EXPECT_EQ(a.cols(), 2000);
  EXPECT_EQ(rt::maxOf(a), 1.0);
  EXPECT_NE(a.realData(), b.realData());
  // A single sample is 1 whatever its sign; no samples give an empty row.
  for (uint64_t seed : {1u, 2u, 3u, 4u})
    EXPECT_EQ(seededPink(1, 1024, seed), std::vector<double>{1.0});
  EXPECT_EQ(utilities::pink(NumArray::scalar(0), NumArray::scalar(1024)).numel(), 0);
}

}  // namespace
