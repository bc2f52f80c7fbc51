#include "utilities/fastconv.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace {

using rt::NumArray;
using utilities_test::directConvolution;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::testSignal;
using utilities_test::whereOf;

TEST(FastconvTest, HandCases) {
  expectValuesNear(utilities::fastconv(NumArray::row({1, 2, 3}), NumArray::row({1, 1})).realData(),
                   {1, 3, 5, 3}, 1e-14);
  // Two single samples: their product, by a transform of length 1.
  expectValuesNear(utilities::fastconv(NumArray::scalar(3), NumArray::scalar(-2.5)).realData(),
                   {-7.5}, 0);
}

TEST(FastconvTest, MatchesTheDirectSumOverManyLengths) {
  // Lengths 1, primes, powers of two and 10 Fs - 1 for small Fs; results of length l exactly
  // (3 + 6 -> 8 points, 4 + 6 -> 9 points in a 16-point transform).
  const std::pair<size_t, size_t> lengths[] = {{1, 1},  {1, 7},   {3, 6},    {4, 6},
                                               {2, 2},  {13, 17}, {64, 64},  {97, 5},
                                               {99, 1}, {128, 3}, {299, 31}, {1, 999}};
  for (auto [n1, n2] : lengths) {
    SCOPED_TRACE(testing::Message() << n1 << " * " << n2);
    const auto x = testSignal(n1, 0.3), y = testSignal(n2, 0.7);
    const NumArray z = utilities::fastconv(NumArray::row(x), NumArray::row(y));
    EXPECT_EQ(z.rows(), 1);
    expectValuesNear(z.realData(), directConvolution(x, y), 1e-11);
  }
}

TEST(FastconvTest, OrientationFollowsTheInputs) {
  const NumArray columns =
      utilities::fastconv(NumArray::column({1, 2, 3}), NumArray::column({1, 1}));
  EXPECT_EQ(columns.rows(), 4);
  EXPECT_EQ(columns.cols(), 1);
  // A single element goes with a row or a column alike.
  EXPECT_EQ(utilities::fastconv(NumArray::scalar(2), NumArray::row({1, 1})).rows(), 1);
  EXPECT_EQ(utilities::fastconv(NumArray::column({1, 1}), NumArray::scalar(2)).cols(), 1);

  // A row against a column cannot be multiplied element by element.
  const rt::Error e = errorOf([] {
    utilities::fastconv(NumArray::row({1, 2, 3}), NumArray::column({1, 1}));
  });
  EXPECT_EQ(e.kind(), rt::ErrorKind::SizeMismatch);
  EXPECT_EQ(whereOf(e), "fastconv:11");
}

TEST(FastconvTest, UndefinedInputsFailAtTheirLines) {
  EXPECT_EQ(whereOf(errorOf([] { utilities::fastconv(rt::absent("x"), NumArray::scalar(1)); })),
            "fastconv:5");
  EXPECT_EQ(whereOf(errorOf([] { utilities::fastconv(NumArray::scalar(1), rt::absent("y")); })),
            "fastconv:6");
}

}  // namespace
