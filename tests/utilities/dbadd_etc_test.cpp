/*
 * Tests utilities::dbadd, which adds two levels as amplitudes, 20 log10(10^(a/20) + 10^(b/20)),
 * and utilities::etc, which gives an envelope in dB. Covered cases include a scalar applied across
 * an array, size mismatches refused through rt::callFunction, unchanged orientation, and the error
 * for an absent input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/function_table.h"
#include "platform/runtime/num_array.h"
#include "test_helpers.h"
#include "utilities/dbadd.h"
#include "utilities/etc.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::whereOf;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DbaddTest, AddsAmplitudesNotPowers) {
  struct Case {
    double in1, in2, out;
  } cases[] = {
      {0, 0, 20 * std::log10(2.0)},  // about 6.02
      {-6, 0, 3.5287},               // 20 log10(1 + 10^(-0.3))
      {-kInf, 0, 0},                 // a zero amplitude adds nothing
      {-kInf, -kInf, -kInf},
      {20, 20, 20 + 20 * std::log10(2.0)},
  };
  for (const Case& c : cases) {
    const NumArray out = utilities::dbadd(NumArray::scalar(c.in1), NumArray::scalar(c.in2));
    expectValuesNear(out.realData(), {c.out}, 1e-4);
  }
}

TEST(DbaddTest, ScalarAppliesToEveryElementAndSizesMustOtherwiseMatch) {
  const NumArray levels = NumArray::row({-40, -6, 0, 12});
  const NumArray out = utilities::dbadd(levels, NumArray::scalar(0));
  ASSERT_EQ(out.rows(), 1);
  ASSERT_EQ(out.cols(), 4);
  for (double v : out.realData()) EXPECT_GE(v, 0.0);
  // The fourth element is 12 dB added to 0 dB, that is 20 log10(10^0.6 + 1) ≈ 13.0.
  EXPECT_NEAR(out.at(4), 20 * std::log10(1 + std::pow(10.0, 0.6)), 1e-12);

  struct Mismatch {
    NumArray in1, in2;
  } mismatches[] = {
      {NumArray::row({1, 2}), NumArray::row({1, 2, 3})},
      // A row and a column of one length are of different sizes: neither is expanded.
      {NumArray::row({1, 2, 3}), NumArray::column({1, 2, 3})},
      {NumArray::column({0, 0}), NumArray::row({-6, 0})},
  };
  for (const Mismatch& m : mismatches) {
    // Calls go by name through the program table, so the refusal is checked as a SizeMismatch
    // raised at dbadd:4.
    const rt::Error e = errorOf([&] { rt::callFunction("dbadd", 1, {m.in1, m.in2}); });
    EXPECT_EQ(e.kind(), rt::ErrorKind::SizeMismatch) << m.in1.rows() << " " << m.in2.rows();
    EXPECT_EQ(whereOf(e), "dbadd:4");
  }
}

TEST(EtcTest, EnvelopesInDb) {
  struct Case {
    std::vector<double> h, z;
  } cases[] = {
      {{1, 0, -1, 0}, {0, 0, 0, 0}},                      // a unit tone on an exact bin: flat
      {{1, 0, 0, 0}, {0, -6.0206, -kInf, -6.0206}},       // envelope 1, 0.5, 0, 0.5
      {{-0.5, -0.5, -0.5}, {-6.0206, -6.0206, -6.0206}},  // a constant c: 20 log10 |c|
      {{2}, {6.0206}},
  };
  for (const Case& c : cases) {
    // −6.0206 is 20 log10(0.5). The cases expect a constant input to give a flat envelope and a
    // zero envelope value to give −∞.
    expectValuesNear(utilities::etc(NumArray::row(c.h)).realData(), c.z, 1e-4);
  }
}

TEST(EtcTest, KeepsTheOrientationOfItsInput) {
  const std::vector<double> h = {0.3, -1, 2, 0.5, 0, 1.5, -2};
  const NumArray row = utilities::etc(NumArray::row(h));
  const NumArray column = utilities::etc(NumArray::column(h));
  EXPECT_EQ(row.rows(), 1);
  EXPECT_EQ(row.cols(), 7);
  EXPECT_EQ(column.rows(), 7);
  EXPECT_EQ(column.cols(), 1);
  // Row and column inputs must give the same dB values, not just the same shapes.
  expectValuesNear(column.realData(), row.realData(), 1e-12);
}

TEST(EtcTest, UndefinedInputFailsAtItsFirstStep) {
  // The error names the argument "h" in quotes and is located at etc:3, before any computation.
  const rt::Error e = errorOf([] { utilities::etc(rt::absent("h")); });
  EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
  EXPECT_NE(e.message().find("\"h\""), std::string::npos);
  EXPECT_EQ(whereOf(e), "etc:3");
}

}  // namespace
