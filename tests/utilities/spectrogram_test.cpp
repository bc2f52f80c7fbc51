#include "utilities/spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/function_table.h"
#include "platform/signal/fft.h"
#include "platform/signal/fir.h"
#include "test_helpers.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::testSignal;
using utilities_test::whereOf;

struct Images {
  int64_t rows = 0, cols = 0;
  std::vector<double> array, raw;  // column-major
};

// The image by the literal steps: a full N-point transform per segment, the upper half kept
// (Nyquist first), squared, both filters run in that order, compressed, scaled and reversed.
Images literalSpectrogram(const std::vector<double>& wave, int segsize, int nlap, int ntrans) {
  const std::vector<double> pre = dsp::firFilter(std::vector<double>{1, -0.99}, wave);
  const int64_t hop = segsize / nlap, n = int64_t{ntrans} * segsize, half = n / 2;
  Images im;
  im.rows = half;
  im.cols = static_cast<int64_t>(pre.size()) / hop - nlap + 1;
  std::vector<double> a(static_cast<size_t>(half * im.cols));
  auto at = [&](int64_t row, int64_t col) -> double& { return a[col * half + row]; };
  for (int64_t k = 0; k < im.cols; ++k) {
    std::vector<double> seg(static_cast<size_t>(segsize));
    for (int j = 0; j < segsize; ++j) {
      seg[j] = (0.54 - 0.46 * std::cos(6.283185307179586 * (j + 1) / (segsize + 1.0))) *
               pre[k * hop + j];
    }
    const auto spectrum = dsp::fft(seg, n);
    for (int64_t j = 0; j < half; ++j) at(j, k) = std::abs(spectrum[half + j]);
  }
  im.raw.resize(a.size());
  for (int64_t k = 0; k < im.cols; ++k)
    for (int64_t j = 0; j < half; ++j) im.raw[k * half + j] = at(half - 1 - j, k);
  for (double& v : a) v *= v;
  const std::vector<double> taps = {0.2, 1, 0.2};
  for (int64_t k = 0; k < im.cols; ++k) {
    const std::vector<double> col(a.begin() + k * half, a.begin() + (k + 1) * half);
    const auto smoothed = dsp::firFilter(taps, col);
    std::copy(smoothed.begin(), smoothed.end(), a.begin() + k * half);
  }
  for (int64_t j = 0; j < half; ++j) {
    std::vector<double> row(static_cast<size_t>(im.cols));
    for (int64_t k = 0; k < im.cols; ++k) row[k] = at(j, k);
    const auto smoothed = dsp::firFilter(taps, row);
    for (int64_t k = 0; k < im.cols; ++k) at(j, k) = smoothed[k];
  }
  const double off = 0.0001 * *std::max_element(a.begin(), a.end());
  for (double& v : a) v = std::pow(off + v, 0.25) - std::pow(off, 0.25);
  const double scale = 255 / *std::max_element(a.begin(), a.end());
  for (double& v : a) v *= scale;
  im.array.resize(a.size());
  for (int64_t k = 0; k < im.cols; ++k)
    for (int64_t j = 0; j < half; ++j) im.array[k * half + j] = at(half - 1 - j, k);
  return im;
}

TEST(SpectrogramTest, EqualsTheLiteralStepsForEvenOddAndUnitFactors) {
  struct Case {
    int segsize, nlap, ntrans, length;
  } cases[] = {
      {128, 8, 4, 1024},                      // the defaults
      {16, 4, 3, 200},                        // odd FFT factor
      {32, 8, 1, 300},                        // no padding
      {64, 8, 6, 777},                        // length not a multiple of the hop
      {24, 4, 5, 150},   {512, 8, 94, 1600},  // the factor of 48000 Hz (94 x 512 points)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segsize << "/" << c.nlap << "/" << c.ntrans);
    const auto wave = testSignal(static_cast<size_t>(c.length), 0.013);
    const Images want = literalSpectrogram(wave, c.segsize, c.nlap, c.ntrans);
    NumArray raw;
    const NumArray array =
        utilities::spectrogram(2, &raw, NumArray::row(wave), NumArray::scalar(c.segsize),
                               NumArray::scalar(c.nlap), NumArray::scalar(c.ntrans));
    ASSERT_EQ(array.rows(), want.rows);
    ASSERT_EQ(array.cols(), want.cols);
    ASSERT_EQ(raw.rows(), want.rows);
    ASSERT_EQ(raw.cols(), want.cols);
    const double peak = *std::max_element(want.raw.begin(), want.raw.end());
    expectValuesNear(raw.realData(), want.raw, 1e-12 * peak);
    expectValuesNear(array.realData(), want.array, 1e-9);
  }
}

TEST(SpectrogramTest, MagnitudesStayExactForTinyAndHugeSignals) {
  // Squared magnitudes of 1e-170 vanish and of 1e170 overflow; the magnitudes must not.
  const auto wave = testSignal(700, 0.09);
  const Images want = literalSpectrogram(wave, 128, 8, 3);
  const double peak = *std::max_element(want.raw.begin(), want.raw.end());
  for (double scale : {1e-170, 1e170, 1e-300}) {
    SCOPED_TRACE(scale);
    std::vector<double> scaled = wave;
    for (double& v : scaled) v *= scale;
    const auto images = rt::callFunction(
        "spectrogram", 2,
        {NumArray::row(scaled), NumArray::scalar(128), NumArray::scalar(8), NumArray::scalar(3)});
    std::vector<double> raw = images.at(1).realData();
    ASSERT_EQ(raw.size(), want.raw.size());
    for (double& v : raw) v /= scale;
    expectValuesNear(raw, want.raw, 1e-12 * peak);
  }
}

TEST(SpectrogramTest, DefaultsSizesAndOrientation) {
  const auto wave = testSignal(1024, 0.05);
  // segsize 128, nlap 8, ntrans 4: hop 16, 64 - 8 + 1 = 57 segments, 512-point transforms.
  NumArray raw;
  const NumArray fromRow = utilities::spectrogram(2, &raw, NumArray::row(wave));
  EXPECT_EQ(fromRow.rows(), 256);
  EXPECT_EQ(fromRow.cols(), 57);
  EXPECT_EQ(raw.rows(), 256);
  EXPECT_EQ(raw.cols(), 57);
  NumArray rawFromColumn;
  const NumArray fromColumn = utilities::spectrogram(2, &rawFromColumn, NumArray::column(wave));
  EXPECT_EQ(fromColumn.realData(), fromRow.realData());
  EXPECT_EQ(rawFromColumn.realData(), raw.realData());
  // The count of inputs stops at the first one left out: the later two take defaults as well.
  const NumArray gap =
      utilities::spectrogram(1, nullptr, NumArray::row(wave), rt::absent("segsize"),
                             NumArray::scalar(4), NumArray::scalar(2));
  EXPECT_EQ(gap.realData(), fromRow.realData());
  // The largest element is 255, none is below 0.
  const auto values = fromRow.realData();
  EXPECT_NEAR(*std::max_element(values.begin(), values.end()), 255, 1e-9);
  EXPECT_GE(*std::min_element(values.begin(), values.end()), 0);
}

TEST(SpectrogramTest, SegmentCounts) {
  struct Case {
    int length, segsize, nlap, columns;
  } cases[] = {
      {1030, 128, 8, 57},  // the last 6 samples lie in no segment
      {128, 128, 8, 1},    // exactly one segment
      {576, 512, 8, 2},    // segment 2 covers samples 65 to 576
      {100, 128, 8, 0},    // shorter than a segment: no columns
  };
  for (const Case& c : cases) {
    NumArray raw;
    const NumArray array = utilities::spectrogram(
        2, &raw, NumArray::row(testSignal(static_cast<size_t>(c.length), 0.3)),
        NumArray::scalar(c.segsize), NumArray::scalar(c.nlap), NumArray::scalar(2));
    EXPECT_EQ(array.cols(), c.columns) << c.length;
    EXPECT_EQ(array.rows(), c.segsize) << c.length;
    EXPECT_EQ(raw.cols(), c.columns) << c.length;
  }
}

TEST(SpectrogramTest, CompressionOf20And40DbBelowThePeakAndOfSilence) {
  // Three equal bursts in silence, the second at 1/10 and the third at 1/100 of the first's
  // amplitude (powers 20 and 40 dB down), each 1024 samples (64 hops) after the one before: their
  // image regions are exact scaled copies, and silent columns have a power of exactly 0.
  const int burst = 128, spacing = 1024, lead = 512;
  std::vector<double> wave(3 * spacing, 0.0);
  const auto shape = testSignal(burst, 0.4);
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < burst; ++i) wave[lead + b * spacing + i] = shape[i] * std::pow(0.1, b);
  const NumArray array = utilities::spectrogram(1, nullptr, NumArray::row(wave));
  ASSERT_EQ(array.cols(), 185);
  const int64_t rows = array.rows();
  const auto values = array.realData();
  auto columnsMax = [&](int64_t first, int64_t last) {  // 1-based column numbers
    return *std::max_element(values.begin() + (first - 1) * rows, values.begin() + last * rows);
  };
  // Burst b reaches columns 64 b + 26 to 64 b + 41, and the smoothing two columns further.
  EXPECT_NEAR(columnsMax(26, 43), 255, 1e-9);
  EXPECT_NEAR(columnsMax(90, 107), 61.486, 1e-3);
  EXPECT_NEAR(columnsMax(154, 171), 5.3607, 1e-3);
  // Exactly 0: both fourth roots of the compression are computed the same way.
  EXPECT_EQ(columnsMax(1, 25), 0.0);
  EXPECT_EQ(columnsMax(44, 89), 0.0);
}

TEST(SpectrogramTest, SilenceGivesNaNImageAndZeroMagnitudes) {
  NumArray raw;
  const NumArray array =
      utilities::spectrogram(2, &raw, NumArray::row(std::vector<double>(512, 0.0)));
  for (double v : array.realData()) EXPECT_TRUE(std::isnan(v));
  for (double v : raw.realData()) EXPECT_EQ(v, 0.0);
}

TEST(SpectrogramTest, RawOnlyWhenTwoResultsAreWanted) {
  NumArray raw = NumArray::scalar(-1);
  utilities::spectrogram(1, &raw, NumArray::row(testSignal(512, 0.1)));
  EXPECT_EQ(raw.realData(), std::vector<double>{-1});
}

TEST(SpectrogramTest, ErrorsAndTheirLines) {
  EXPECT_EQ(whereOf(errorOf([] { utilities::spectrogram(1, nullptr, rt::absent("wave")); })),
            "spectrogram:23");
  // A segment size that is not a multiple of the overlap factor.
  EXPECT_EQ(whereOf(errorOf([] {
              utilities::spectrogram(1, nullptr, NumArray::row(testSignal(200, 0.1)),
                                     NumArray::scalar(100), NumArray::scalar(8));
            })),
            "spectrogram:31");
  // Images larger than the machine: refused before anything is allocated.
  const rt::Error e = errorOf([] {
    utilities::spectrogram(1, nullptr, NumArray::row(testSignal(200000, 0.1)), NumArray::scalar(2),
                           NumArray::scalar(2), NumArray::scalar(1e8));
  });
  EXPECT_EQ(e.kind(), rt::ErrorKind::OutOfMemory);
  EXPECT_EQ(whereOf(e), "spectrogram:32");
}

}  // namespace
