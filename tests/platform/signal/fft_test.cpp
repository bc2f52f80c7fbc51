#include "platform/signal/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace {

using dsp::Complex;

// The definition, summed directly in long double: X[k] = sum_n x[n] e^(sign 2 pi i k n / N).
std::vector<Complex> plainDft(const std::vector<Complex>& x, int64_t n, int sign) {
  std::vector<Complex> out(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    long double re = 0, im = 0;
    for (int64_t j = 0; j < n && j < static_cast<int64_t>(x.size()); ++j) {
      const long double angle =
          sign * 2.0L * std::numbers::pi_v<long double> * static_cast<long double>((k * j) % n) / n;
      re += x[j].real() * std::cos(angle) - x[j].imag() * std::sin(angle);
      im += x[j].real() * std::sin(angle) + x[j].imag() * std::cos(angle);
    }
    out[k] = Complex(static_cast<double>(re), static_cast<double>(im));
  }
  return out;
}

std::vector<double> randomReal(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<double> x(n);
  for (double& v : x) v = d(gen);
  return x;
}

std::vector<Complex> randomComplex(size_t n, unsigned seed) {
  const std::vector<double> re = randomReal(n, seed), im = randomReal(n, seed + 1000);
  std::vector<Complex> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = Complex(re[i], im[i]);
  return x;
}

// Rounding error of a transform grows like log n; the inputs are of order 1, the outputs of
// order sqrt(n).
double tolerance(int64_t n) {
  return 1e-14 * std::sqrt(static_cast<double>(n)) * (std::log2(n + 1.0) + 1);
}

void expectNear(const std::vector<Complex>& got, const std::vector<Complex>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i].real(), want[i].real(), tol) << "element " << i;
    ASSERT_NEAR(got[i].imag(), want[i].imag(), tol) << "element " << i;
  }
}

std::vector<Complex> asComplex(const std::vector<double>& x) { return {x.begin(), x.end()}; }

// Lengths 1, primes, powers of two, mixed ones and 10 Fs - 1 for small Fs (Fs = 10, 30, 100).
const int64_t kLengths[] = {1,  2,  3,  4,  5,  7,   8,   12,  13,  16,
                            17, 31, 64, 97, 99, 128, 256, 299, 376, 999};

TEST(FftTest, ComplexForwardAndInverseMatchThePlainDft) {
  for (int64_t n : kLengths) {
    SCOPED_TRACE(n);
    const auto x = randomComplex(static_cast<size_t>(n), static_cast<unsigned>(n));
    expectNear(dsp::fft(x, n), plainDft(x, n, -1), tolerance(n));
    std::vector<Complex> inverse = plainDft(x, n, +1);
    for (Complex& z : inverse) z /= static_cast<double>(n);
    expectNear(dsp::inverseFft(x, n), inverse, tolerance(n) / n);
  }
}

TEST(FftTest, RealInputGivesTheFullConjugateSymmetricSpectrum) {
  for (int64_t n : kLengths) {
    SCOPED_TRACE(n);
    const auto x = randomReal(static_cast<size_t>(n), static_cast<unsigned>(n));
    const auto want = plainDft(asComplex(x), n, -1);
    expectNear(dsp::fft(x, n), want, tolerance(n));
    const auto half = dsp::realFft(x, n);
    ASSERT_EQ(static_cast<int64_t>(half.size()), n / 2 + 1);
    expectNear(half, std::vector<Complex>(want.begin(), want.begin() + n / 2 + 1), tolerance(n));
    // And back: the real inverse of the half spectrum is x again.
    const auto back = dsp::inverseRealFft(half, n);
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(back[i], x[i], tolerance(n));
  }
}

TEST(FftTest, InputIsZeroExtendedOrCutToTheLength) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  // Extended: the 8-point spectrum of x followed by three zeros.
  expectNear(dsp::fft(x, 8), plainDft(asComplex({1, 2, 3, 4, 5, 0, 0, 0}), 8, -1), 1e-13);
  // Cut: the 3-point spectrum of the first three samples.
  expectNear(dsp::fft(x, 3), plainDft(asComplex({1, 2, 3}), 3, -1), 1e-13);
  expectNear(dsp::fft(asComplex(x), 3), plainDft(asComplex({1, 2, 3}), 3, -1), 1e-13);
  EXPECT_TRUE(dsp::fft(x, 0).empty());
}

TEST(FftTest, HandValues) {
  // [1 1] at 4 points: 2, 1 - i, 0, 1 + i.
  expectNear(dsp::fft(std::vector<double>{1, 1}, 4),
             {Complex(2, 0), Complex(1, -1), Complex(0, 0), Complex(1, 1)}, 1e-15);
  // A single sample is its own transform and its own inverse.
  expectNear(dsp::fft(std::vector<Complex>{Complex(3, -2)}, 1), {Complex(3, -2)}, 0);
  expectNear(dsp::inverseFft(std::vector<Complex>{Complex(3, -2)}, 1), {Complex(3, -2)}, 0);
}

TEST(FftTest, BatchEqualsSeparateTransforms) {
  const int64_t n = 12, howmany = 5;
  const auto data = randomComplex(static_cast<size_t>(n * howmany), 7);
  std::vector<Complex> batch = data;
  dsp::complexForwardInPlace(batch, n, howmany);
  for (int64_t r = 0; r < howmany; ++r) {
    std::vector<Complex> one(static_cast<size_t>(n)), got(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) {
      one[j] = data[r * n + j];
      got[j] = batch[r * n + j];
    }
    expectNear(got, plainDft(one, n, -1), tolerance(n));
  }
}

TEST(FftTest, PlansAreReusedAcrossBuffersOfOtherAlignment) {
  // The same length run on buffers at different offsets (16-byte and 8-byte aligned views of one
  // allocation) gives the same numbers.
  const int64_t n = 48;
  const auto x = randomReal(static_cast<size_t>(n), 3);
  std::vector<double> storage(static_cast<size_t>(2 * (n / 2 + 1) + 2));
  const auto want = dsp::realFft(x, n);
  for (size_t offset : {0u, 1u}) {
    // Complex values need 8-byte alignment only; FFTW plans per alignment class.
    auto* base = reinterpret_cast<Complex*>(storage.data() + offset);
    std::span<Complex> buffer(base, static_cast<size_t>(n / 2 + 1));
    std::copy(x.begin(), x.end(), dsp::asReal(buffer).begin());
    dsp::realForwardInPlace(buffer, n);
    expectNear({buffer.begin(), buffer.end()}, want, 1e-13);
  }
}

TEST(FftTest, LongTransformsStayRightWhileTheirPlansAreLetGo) {
  // More long lengths than plans are kept, transformed on several threads at once while the plans
  // are let go of: each result is still the transform of its own signal (a single tone, whose
  // spectrum is known), and no plan is destroyed under a running transform.
  const std::vector<int64_t> lengths = {dsp::kLongTransform, dsp::kLongTransform + 6,
                                        dsp::kLongTransform + 17, dsp::kLongTransform + 30};
  // One job per thread and length, each transforming three tones; every fourth lets go of the
  // kept plans in between.
  std::vector<double> worst(lengths.size(), 0.0);
  std::vector<std::thread> threads;
  for (size_t which = 0; which < lengths.size(); ++which) {
    threads.emplace_back([&, which] {
      const int64_t n = lengths[which];
      std::vector<Complex> z(static_cast<size_t>(n));
      for (int64_t bin = 1000; bin < 1003; ++bin) {
        for (int64_t j = 0; j < n; ++j) {
          z[j] = std::polar(1.0, 2 * std::numbers::pi * static_cast<double>((bin * j) % n) /
                                     static_cast<double>(n));
        }
        dsp::complexForwardInPlace(z, n);
        if (which == 0) dsp::releaseLongTransformPlans();
        double error =
            std::abs(z[bin] - Complex(static_cast<double>(n), 0)) / static_cast<double>(n);
        for (int64_t k = 0; k < n; k += 4099) {
          if (k != bin) error = std::max(error, std::abs(z[k]) / static_cast<double>(n));
        }
        worst[which] = std::max(worst[which], error);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < lengths.size(); ++i) EXPECT_LT(worst[i], 1e-9) << lengths[i] << " points";
}

TEST(FftTest, TheMemoryOfATransformGrowsWithItsLargestPrimeFactor) {
  // Hand-factored lengths: the power-of-two buffers count only beyond factors of 65536.
  const struct {
    int64_t n;
    double buffers;  // complex values of the power-of-two transform, M >= 2p - 1
  } cases[] = {
      {int64_t{1} << 20, 0},                    // 2^20
      {28845600, 0},                            // 2^5 3 5^2 7 17 101
      {28845599, double(int64_t{1} << 19)},     // 211 x 136709
      {2 * 8388617, double(int64_t{1} << 25)},  // 2 x 8388617: 2p - 1 just beyond 2^24
      {86445599, double(int64_t{1} << 28)},     // prime
      {131101, double(int64_t{1} << 19)},       // prime: 2p - 1 just beyond 2^18
      {2 * 65537, double(int64_t{1} << 18)},    // 2 x 65537, the first prime beyond 2^16
      {4 * 65521, 0},                           // 2^2 x 65521, the last prime below 2^16
  };
  for (const auto& c : cases) {
    const dsp::TransformMemory memory = dsp::transformMemory(c.n);
    const double data = 16.0 * static_cast<double>(c.n);
    EXPECT_EQ(memory.plan, data + 16 * c.buffers) << c.n;
    EXPECT_EQ(memory.scratch, data + 0.65 * 16 * c.buffers) << c.n;
    EXPECT_EQ(memory.largePrime, 16 * c.buffers > data) << c.n;
  }
}

TEST(FftTest, NextPowerOfTwo) {
  const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {1, 1},  {2, 2},      {3, 4},
                                               {8, 8}, {9, 16}, {1000, 1024}};
  for (auto [n, want] : cases) EXPECT_EQ(dsp::nextPowerOfTwo(n), want) << n;
}

}  // namespace
