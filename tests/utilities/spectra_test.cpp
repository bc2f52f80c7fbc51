// fft22 and fftplot: the level spectrum on the 1 Hz grid and the notice about long signals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/runtime/console.h"
#include "test_helpers.h"
#include "utilities/fft22.h"
#include "utilities/fftplot.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::testSignal;
using utilities_test::whereOf;

constexpr double kInf = std::numeric_limits<double>::infinity();
const char kNotice[] = "ans = 'Fs < size of input vector.  OK?'\n";

// 20 log10 |X[k]| of the plain n-point DFT of x cut or extended to n samples.
std::vector<double> plainLevels(const std::vector<double>& x, int n) {
  std::vector<double> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum;
    for (int j = 0; j < n && j < static_cast<int>(x.size()); ++j) {
      sum += x[j] * std::polar(1.0, -2 * std::numbers::pi * ((k * j) % n) / n);
    }
    out[k] = 20 * std::log10(std::abs(sum));
  }
  return out;
}

TEST(Fft22Test, HandCase) {
  // Magnitudes 2, sqrt 2, 0, sqrt 2; the 0 Hz bin dropped and 3 Hz repeated.
  rt::ConsoleCapture console;
  const NumArray out2 =
      utilities::fft22(NumArray::row({1, 1}), NumArray::scalar(4), NumArray::scalar(0));
  EXPECT_EQ(out2.rows(), 1);
  expectValuesNear(out2.realData(), {3.0103, -kInf, 3.0103, 3.0103}, 1e-4);
  EXPECT_EQ(console.text(), "");
}

TEST(Fft22Test, ElementKHoldsKHertzAndTheLastRepeats) {
  for (int fs : {2, 13, 64, 99}) {
    SCOPED_TRACE(fs);
    const auto x = testSignal(static_cast<size_t>(fs) - 1, 0.21);
    const auto levels = plainLevels(x, fs);
    std::vector<double> want(levels.begin() + 1, levels.end());
    want.push_back(want.back());
    const NumArray column =
        utilities::fft22(NumArray::column(x), NumArray::scalar(fs), NumArray::scalar(0));
    EXPECT_EQ(column.cols(), 1);
    expectValuesNear(column.realData(), want, 1e-9);
  }
}

TEST(Fft22Test, NoticeForASignalLongerThanFsWhichIsCut) {
  rt::ConsoleCapture console;
  auto x = testSignal(16, 0.5);
  const NumArray exact =
      utilities::fft22(NumArray::row(x), NumArray::scalar(16), NumArray::scalar(0));
  EXPECT_EQ(console.text(), "");
  x.push_back(100);  // the 17th sample is left out of the spectrum
  const NumArray longer =
      utilities::fft22(NumArray::row(x), NumArray::scalar(16), NumArray::scalar(0));
  EXPECT_EQ(console.text(), kNotice);
  expectValuesNear(longer.realData(), exact.realData(), 1e-12);
}

TEST(Fft22Test, FsBelowTwoHasNoElementToRepeat) {
  for (double fs : {0.0, 1.0}) {
    const rt::Error e =
        errorOf([&] { utilities::fft22(NumArray(), NumArray::scalar(fs), NumArray::scalar(0)); });
    EXPECT_EQ(e.kind(), rt::ErrorKind::Index) << fs;
    EXPECT_EQ(whereOf(e), "fft22:16") << fs;
  }
  EXPECT_EQ(whereOf(errorOf([] {
              utilities::fft22(NumArray::row({1}), NumArray::scalar(4), rt::absent("debug"));
            })),
            "fft22:18");
}

TEST(FftplotTest, NoticeThenTheMissingFigureNumber) {
  rt::ConsoleCapture console;
  const rt::Error e = errorOf([] {
    utilities::fftplot(NumArray::row({1, 2, 3, 4, 5}), NumArray::scalar(4), rt::absent("fig"));
  });
  EXPECT_EQ(console.text(), kNotice);
  EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
  EXPECT_NE(e.message().find("\"fig\""), std::string::npos);
  EXPECT_EQ(whereOf(e), "fftplot:12");
}

}  // namespace
