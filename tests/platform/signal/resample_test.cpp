/*
 * Tests dsp::resampleRational and dsp::resampleFilter for output lengths, the equal-factor
 * shortcut, agreement with a direct sum, tone accuracy, stopband rejection, column independence,
 * filter shape and refused inputs. The directResample helper builds the output the slow way from
 * the same prototype filter, so the polyphase code under test must match it to 1e-12. NumArray
 * indexing is 1-based here, so output sample k is read as y.at(k + 1).
 */
#include "platform/signal/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/num_array.h"

namespace {

using rt::NumArray;
constexpr double pi = std::numbers::pi;

// Sample i lies at time i / rate, so sample 0 is sin(phase) and the tone starts at time zero.
std::vector<double> tone(double hz, double rate, int64_t n, double phase = 0.3) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) x[i] = std::sin(2 * pi * hz * i / rate + phase);
  return x;
}

// Zero-stuffing, the prototype filter as one long convolution, keeping every q-th sample: the
// textbook form, summed directly, without the polyphase bookkeeping.
std::vector<double> directResample(const std::vector<double>& x, int64_t p, int64_t q) {
  // Reducing by the gcd gives the filter and stride of p/g and q/g. For example, the 8/12 case
  // becomes 2/3, so it also checks that the resampler reduces its factors.
  const int64_t g = std::gcd(p, q);
  p /= g;
  q /= g;
  const std::vector<double> h = dsp::resampleFilter(p, q);
  const int64_t half = static_cast<int64_t>(h.size() / 2);
  const int64_t n = static_cast<int64_t>(x.size());
  // This is the ceiling of n p / q in integers. For example, n = 101, p = 2, q = 3 gives (202 + 2)
  // / 3 = 68.
  const int64_t count = (n * p + q - 1) / q;
  std::vector<double> up(static_cast<size_t>(n * p), 0.0);
  for (int64_t i = 0; i < n; ++i) up[i * p] = x[i];
  std::vector<double> y(static_cast<size_t>(count), 0.0);
  for (int64_t k = 0; k < count; ++k) {
    const int64_t centre = k * q;  // output k sits at input time k q / p
    for (int64_t m = -half; m <= half; ++m) {
      // Output k is the sum of h[m + half] · up[k q − m]. Terms whose j falls outside [0, n p)
      // count as zero, so the filter sees silence beyond both ends of the signal.
      const int64_t j = centre - m;
      if (j >= 0 && j < n * p) y[k] += h[m + half] * up[j];
    }
  }
  return y;
}

// Each expected length is the ceiling of n p / q. For example, 5 · 48000 / 44100 ≈ 5.44 gives 6,
// 13652 · 44100 / 4096 ≈ 146985.6 gives 146986, and an empty signal gives an empty result.
TEST(ResampleTest, LengthsFollowTheCeilingOfNTimesPOverQ) {
  struct Case {
    int64_t n, p, q, expected;
  } cases[] = {{100, 3, 2, 150},
               {101, 2, 3, 68},
               {7, 6, 4, 11},
               {1, 1, 3, 1},
               {0, 2, 1, 0},
               {44100, 4096, 44100, 4096},
               {13652, 44100, 4096, 146986},
               {5, 48000, 44100, 6}};
  for (const Case& c : cases) {
    const NumArray y = dsp::resampleRational(NumArray::zeros(c.n, 1), c.p, c.q);
    EXPECT_EQ(y.rows(), c.expected) << c.n << " * " << c.p << " / " << c.q;
    EXPECT_EQ(y.cols(), 1);
  }
  // A row is one signal and stays a row.
  const NumArray row = dsp::resampleRational(NumArray::row(std::vector<double>(101, 1.0)), 2, 3);
  EXPECT_EQ(row.rows(), 1);
  EXPECT_EQ(row.cols(), 68);
}

TEST(ResampleTest, EqualFactorsGiveTheSignalBackUnchanged) {
  const NumArray x = NumArray::column(tone(100, 4096, 500));
  for (int64_t f : {1, 7, 44100}) {
    const NumArray y = dsp::resampleRational(x, f, f);
    // Equal factors hand back the input array itself, sharing its storage, with no filtering.
    EXPECT_TRUE(y.sharesStorageWith(x));
  }
}

TEST(ResampleTest, AgreesWithTheDirectSumOfUpsamplingFilteringAndDownsampling) {
  // A fixed seed of 11 makes the noise, and any failure, repeatable.
  std::mt19937 random(11);
  std::normal_distribution<double> noise;
  std::vector<double> x(300);
  for (double& v : x) v = noise(random);
  for (auto [p, q] :
       {std::pair<int64_t, int64_t>{3, 2}, {2, 5}, {7, 3}, {1, 4}, {5, 1}, {160, 147}, {8, 12}}) {
    const std::vector<double> expected = directResample(x, p, q);
    const std::vector<double> y = dsp::resampleRational(NumArray::column(x), p, q).realData();
    ASSERT_EQ(y.size(), expected.size()) << p << "/" << q;
    double worst = 0;
    for (size_t k = 0; k < y.size(); ++k) worst = std::max(worst, std::fabs(y[k] - expected[k]));
    EXPECT_LT(worst, 1e-12) << p << "/" << q;
  }
}

TEST(ResampleTest, ATonWellBelowTheNewNyquistKeepsItsAmplitudeAndPhase) {
  struct Case {
    double from, to, hz;
  } cases[] = {{44100, 4096, 500},   {44100, 4096, 1500},   {4096, 44100, 1000},
               {44100, 48000, 5000}, {48000, 44100, 15000}, {1024, 4096, 300},
               {32768, 16384, 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " +
                 std::to_string(c.hz) + " Hz");
    const double phase = 0.7;
    const int64_t n = static_cast<int64_t>(c.from);  // one second
    const NumArray y =
        dsp::resampleRational(NumArray::column(tone(c.hz, c.from, n, phase)),
                              static_cast<int64_t>(c.to), static_cast<int64_t>(c.from));
    // Away from both ends, where the filter reaches beyond the signal (ten slow periods).
    const int64_t edge = static_cast<int64_t>(std::ceil(12 * c.to / std::min(c.from, c.to)));
    double worst = 0;
    for (int64_t k = edge; k < y.rows() - edge; ++k) {
      // Output k lies at time k / to, the same instant as input time k · from / to.
      const double expected = std::sin(2 * pi * c.hz * k / c.to + phase);
      worst = std::max(worst, std::fabs(y.at(k + 1) - expected));
    }
    EXPECT_LT(worst, 2e-3);
  }
}

TEST(ResampleTest, ATonBeyondTheTransitionBandIsFiftyDecibelsDown) {
  // 44100 -> 4096 Hz: the new Nyquist frequency is 2048 Hz.
  for (double hz : {1.2 * 2048, 1.5 * 2048, 2.0 * 2048, 4000.0, 10000.0, 21000.0}) {
    const NumArray y = dsp::resampleRational(NumArray::column(tone(hz, 44100, 44100)), 4096, 44100);
    double peak = 0;
    for (int64_t k = 30; k < y.rows() - 30; ++k) peak = std::max(peak, std::fabs(y.at(k + 1)));
    // −50 dB means the largest remaining sample is below about 0.00316 of the unit tone's
    // amplitude.
    EXPECT_LT(20 * std::log10(peak), -50) << hz << " Hz";
  }
  // 4096 -> 44100 Hz: the images of a tone at 1000 Hz (3096 Hz, 5096 Hz, ...) are what remains
  // after taking the tone away.
  const int64_t n = 4096;
  const NumArray up =
      dsp::resampleRational(NumArray::column(tone(1000, 4096, n, 0.0)), 44100, 4096);
  double residue = 0;
  for (int64_t k = 200; k < up.rows() - 200; ++k) {
    // Phase 0 matches the tone built just above, so the difference holds only the images and the
    // filter's passband error.
    residue = std::max(residue, std::fabs(up.at(k + 1) - std::sin(2 * pi * 1000 * k / 44100.0)));
  }
  EXPECT_LT(20 * std::log10(residue), -50);
}

TEST(ResampleTest, ColumnsAreResampledIndependently) {
  const int64_t n = 2000;
  std::vector<double> both = tone(300, 8000, n);
  std::vector<double> second = tone(1700, 8000, n, 1.1);
  for (double v : second) both.push_back(v);
  both.resize(both.size() + n, 0.0);  // a silent third column
  // The matrix is filled column after column from `both`: the 300 Hz tone, the 1700 Hz tone, then
  // zeros. 2000 rows at 3/8 give 750 output rows.
  const NumArray y = dsp::resampleRational(NumArray::matrix(n, 3, both), 3, 8);
  const NumArray alone = dsp::resampleRational(NumArray::column(second), 3, 8);
  ASSERT_EQ(y.rows(), 750);
  ASSERT_EQ(y.cols(), 3);
  for (int64_t k = 1; k <= y.rows(); ++k) {
    // Exact equality shows that column 2 goes through the same arithmetic as the signal resampled
    // alone, untouched by its neighbours.
    ASSERT_EQ(y.at(k, 2), alone.at(k));
    ASSERT_EQ(y.at(k, 3), 0.0);
  }
}

TEST(ResampleTest, TheFilterIsLinearPhaseWithTenZeroCrossingsEachSide) {
  // 320/294 reduces to 160/147, so the filter has 20 · 160 + 1 = 3201 taps and half = 1600. Zeros
  // fall at every multiple of p = 160, giving 1600 / 160 = 10 on each side, and the sample halfway
  // to the first zero is positive.
  const std::vector<double> h = dsp::resampleFilter(320, 294);  // reduced to 160/147
  ASSERT_EQ(h.size(), 20u * 160 + 1);
  const size_t half = h.size() / 2;
  for (size_t m = 1; m <= half; ++m) ASSERT_EQ(h[half + m], h[half - m]);
  for (size_t m = 160; m <= half; m += 160) EXPECT_EQ(h[half + m], 0.0);
  EXPECT_GT(h[half + 80], 0.0);
}

TEST(ResampleTest, RefusesFactorsBelowOneAndNonRealSignals) {
  const NumArray x = NumArray::column({1, 2, 3});
  // Factors of zero or below are refused, and so are text and undefined arrays.
  EXPECT_THROW(dsp::resampleRational(x, 0, 3), rt::Error);
  EXPECT_THROW(dsp::resampleRational(x, 3, -1), rt::Error);
  EXPECT_THROW(dsp::resampleRational(NumArray::text("abc"), 1, 2), rt::Error);
  EXPECT_THROW(dsp::resampleRational(NumArray::undefined("sig"), 1, 2), rt::Error);
}

}  // namespace
