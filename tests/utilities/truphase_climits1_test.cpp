/*
 * Checks truphase, which returns the phase of every element of an array as one row, and climits1,
 * whose result in these cases is a row of a rounded lower limit taken from the image's elements
 * other than the marker, followed by 0. Each case compares the whole result through the shared
 * helpers, and each error is checked by its kind and by the function and line of its innermost
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "test_helpers.h"
#include "utilities/climits1.h"
#include "utilities/truphase.h"

namespace {

using rt::Complex;
using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::whereOf;

// kNaN is only ever used as an expected value, which expectValuesNear matches with isnan rather
// than by tolerance.
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TruphaseTest, FourQuadrantsAndTheAxes) {
  // Real parts of zero are +0 here: a real part of -0 counts as "at least 0" and takes the
  // other branch (see below).
  const NumArray num = NumArray::complexRow(
      {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {3, 0}, {+0.0, 2}, {+0.0, -2}, {+0.0, 0}, {-2, 0}});
  // A zero number, +0 with 0, is expected to give NaN, and a negative real number is expected to
  // give 0.
  expectValuesNear(utilities::truphase(num).realData(),
                   {kPi / 4, 3 * kPi / 4, -3 * kPi / 4, -kPi / 4, 0, kPi / 2, -kPi / 2, kNaN, 0},
                   1e-15);
}

TEST(TruphaseTest, MinusZeroRealPartTakesTheArctangentBranch) {
  // -0 >= 0: atan(2 / -0) = atan(-Inf) = -pi/2.
  const NumArray phi = utilities::truphase(NumArray::complexRow({{-0.0, 2}}));
  EXPECT_DOUBLE_EQ(phi.at(1), -kPi / 2);
}

TEST(TruphaseTest, ShapesAndTheEmptyInput) {
  const NumArray column =
      utilities::truphase(NumArray::column({1, -1, 2}));  // real input: phases 0 and 0
  // A column input still gives a row.
  EXPECT_EQ(column.rows(), 1);
  EXPECT_EQ(column.cols(), 3);
  const NumArray single = utilities::truphase(NumArray::complexScalar({0.5, 0.5}));
  EXPECT_EQ(single.numel(), 1);
  EXPECT_DOUBLE_EQ(single.at(1), kPi / 4);

  // An empty input leaves phi unassigned, and the error names both phi and truphase.
  const rt::Error e = errorOf([] { utilities::truphase(NumArray()); });
  EXPECT_EQ(e.kind(), rt::ErrorKind::UnassignedResult);
  EXPECT_NE(e.message().find("\"phi\""), std::string::npos);
  EXPECT_NE(e.message().find("\"truphase\""), std::string::npos);
  EXPECT_EQ(whereOf(e), "truphase:4");
}

TEST(Climits1Test, LowerLimitLeavesOutTheMarker) {
  struct Case {
    int64_t rows, cols;
    std::vector<double> columnMajor;
    double marker;
    std::vector<double> want;
  } cases[] = {
      {2, 2, {-12.4, 3, -kInf, -40.5}, -kInf, {-41, 0}},
      {2, 2, {5, 9, 7, 6}, -kInf, {5, 0}},  // the lower limit above the upper one
      {2, 3, {-kInf, -kInf, -kInf, -kInf, -kInf, -kInf}, -kInf, {0, 0}},
      {1, 2, {kNaN, -3}, -kInf, {-3, 0}},
      {1, 2, {kNaN, kNaN}, -kInf, {kNaN, 0}},
      {1, 3, {-2.5, -1, 4}, 4, {-3, 0}},  // halves round away from zero
      {1, 2, {-7, -2}, -7, {-2, 0}},      // the marker counts as 0, not as missing
  };
  // A tolerance of 0 demands exact values; the matrices are filled in column-major order.
  for (const Case& c : cases) {
    expectValuesNear(utilities::climits1(NumArray::matrix(c.rows, c.cols, c.columnMajor),
                                         NumArray::scalar(c.marker))
                         .realData(),
                     c.want, 0);
  }
}

TEST(Climits1Test, ImageWithoutRowsOrColumnsAndMissingInputs) {
  // An image with no rows fails with an Index error in the same frame as an absent first input,
  // while an absent marker fails in a later frame.
  const rt::Error e =
      errorOf([] { utilities::climits1(NumArray::zeros(0, 3), NumArray::scalar(-kInf)); });
  EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
  EXPECT_EQ(whereOf(e), "climits1:5");
  EXPECT_EQ(whereOf(errorOf([] { utilities::climits1(NumArray::scalar(1), rt::absent("find1")); })),
            "climits1:13");
  EXPECT_EQ(
      whereOf(errorOf([] { utilities::climits1(rt::absent("input1"), NumArray::scalar(1)); })),
      "climits1:5");
}

}  // namespace
