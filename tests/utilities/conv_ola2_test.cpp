/*
 * Tests utilities::conv_ola2(h, x, L), which convolves x with h in blocks of L samples and adds
 * the overlapping tails. Results are compared with utilities_test::directConvolution and
 * utilities::fastconv. Refusals are identified by the function and line that whereOf reads from
 * the error.
 */
#include "utilities/conv_ola2.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_helpers.h"
#include "utilities/fastconv.h"

namespace {

using rt::NumArray;
using utilities_test::directConvolution;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::testSignal;
using utilities_test::whereOf;

TEST(ConvOla2Test, TwoBlocksAddUpToTheFullConvolution) {
  // Blocks [1 2 3 4] and [5 6] give [1 3 5 7 4] and [5 11 6], added at 1..5 and 5..7.
  const NumArray y = utilities::conv_ola2(NumArray::row({1, 1}), NumArray::row({1, 2, 3, 4, 5, 6}),
                                          NumArray::scalar(4));
  EXPECT_EQ(y.rows(), 1);
  // The output is a row of 6 + 2 − 1 = 7 samples, the full convolution length.
  expectValuesNear(y.realData(), {1, 3, 5, 7, 9, 11, 6}, 1e-13);
}

TEST(ConvOla2Test, GuardAcceptsABlockOneShorterThanTheFilter) {
  const NumArray h = NumArray::row({1, -1, 2, 0.5, 3});  // M = 4
  const NumArray x = NumArray::row(testSignal(11, 0.2));
  // A block of 4 against a filter of 5 samples is accepted, while a block of 3 is refused.
  expectValuesNear(utilities::conv_ola2(h, x, NumArray::scalar(4)).realData(),
                   directConvolution(h.realData(), x.realData()), 1e-12);
  const rt::Error e = errorOf([&] { utilities::conv_ola2(h, x, NumArray::scalar(3)); });
  EXPECT_EQ(e.message(), "block length is shorter than the filter");
  EXPECT_EQ(whereOf(e), "conv_ola2:30");
}

TEST(ConvOla2Test, MatchesTheDirectSumForAnyBlockLength) {
  struct Case {
    size_t filter, signal;
    double L;
  } cases[] = {
      {1, 1, 1},       {1, 10, 1},  {2, 9, 4},      {5, 13, 4},  // last block of one sample
      {7, 100, 6},     {7, 100, 7}, {31, 299, 124}, {64, 1000, 256},
      {17, 999, 1000},  // one block, shorter than L
      {45, 500, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filter << " * " << c.signal << " by " << c.L);
    const auto h = testSignal(c.filter, 0.9), x = testSignal(c.signal, 0.4);
    const NumArray y =
        utilities::conv_ola2(NumArray::row(h), NumArray::row(x), NumArray::scalar(c.L));
    expectValuesNear(y.realData(), directConvolution(h, x), 1e-11);
  }
}

TEST(ConvOla2Test, ShapesAndEdges) {
  const auto h = testSignal(5, 0.5), x = testSignal(12, 0.6);
  const NumArray fromRows =
      utilities::conv_ola2(NumArray::row(h), NumArray::row(x), NumArray::scalar(6));
  // Columns give the same row.
  const NumArray fromColumns =
      utilities::conv_ola2(NumArray::column(h), NumArray::column(x), NumArray::scalar(6));
  EXPECT_EQ(fromColumns.rows(), 1);
  // A tolerance of 0 requires identical values from column and row inputs, not just close ones.
  expectValuesNear(fromColumns.realData(), fromRows.realData(), 0);
  // A signal of exactly L samples is one block: fastconv of signal and filter.
  expectValuesNear(
      utilities::conv_ola2(NumArray::row(h), NumArray::row(x), NumArray::scalar(12)).realData(),
      utilities::fastconv(NumArray::row(x), NumArray::row(h)).realData(), 1e-13);
  // An empty signal runs no block: length(h) - 1 zeros.
  const NumArray empty = utilities::conv_ola2(NumArray::row(h), NumArray(), NumArray::scalar(6));
  EXPECT_EQ(empty.rows(), 1);
  // The 5-sample filter gives 5 − 1 = 4 zeros, still returned as a row.
  expectValuesNear(empty.realData(), {0, 0, 0, 0}, 0);
}

TEST(ConvOla2Test, RefusesBlockLengthsThatAreNotPositiveWholeNumbers) {
  for (double L : {0.0, 2.5, std::numeric_limits<double>::infinity()}) {
    const rt::Error e = errorOf([&] {
      utilities::conv_ola2(NumArray::scalar(1), NumArray::row({1, 2}), NumArray::scalar(L));
    });
    EXPECT_EQ(whereOf(e), "conv_ola2:34") << L;
  }
  EXPECT_EQ(whereOf(errorOf([] {
              utilities::conv_ola2(NumArray::scalar(1), NumArray::row({1}), rt::absent("L"));
            })),
            "conv_ola2:29");
}

}  // namespace
