/*
 * Tests NumArray, the runtime's value type, together with its element-wise operations. The tests
 * cover copy-on-write sharing, growth by assignment past the end, 1-based indexing and its errors,
 * records with named fields, and UTF-16 text. They also cover arithmetic, NaN-skipping extremes
 * and colon ranges. Most failures are checked by the ErrorKind carried by the thrown rt::Error.
 */
#include "platform/runtime/num_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/array_ops.h"
#include "platform/runtime/error.h"

namespace {

using rt::NumArray;

// Returns the kind of the rt::Error that f throws. If f throws nothing, it returns User, which no
// test below expects, so a missing throw fails the comparison.
rt::ErrorKind kindOf(auto&& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.kind();
  }
  return rt::ErrorKind::User;
}

TEST(NumArrayTest, CopiesShareStorageUntilWritten) {
  NumArray a = NumArray::row({1, 2, 3});
  NumArray b = a;
  EXPECT_TRUE(a.sharesStorageWith(b));
  // Writing through b detaches it from a. Indices are 1-based, so set(2, 20) changes the middle
  // element.
  b.set(2, 20);
  EXPECT_FALSE(a.sharesStorageWith(b));
  EXPECT_EQ(a.realData(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(b.realData(), (std::vector<double>{1, 20, 3}));

  NumArray r = NumArray::record();
  r.setField("Fs_", NumArray::scalar(4096));
  NumArray copy = r;
  // Replacing a field in the copy leaves the original record's field as it was.
  copy.setField("Fs_", NumArray::scalar(1024));
  EXPECT_EQ(r.field("Fs_").toDouble(), 4096);
}

TEST(NumArrayTest, SettingBeyondTheEndGrowsARowWithZeros) {
  NumArray sig = NumArray::row({1, 2});
  // Setting element 5 of a two-element row fills elements 3 and 4 with zeros and keeps it a single
  // row.
  sig.set(5, 0);
  EXPECT_EQ(sig.realData(), (std::vector<double>{1, 2, 0, 0, 0}));
  EXPECT_EQ(sig.rows(), 1);

  NumArray grown = NumArray::undefined("f0");  // a local that starts undefined
  // An undefined value can be assigned into and becomes a row. After elements 1 and 2 are set, it
  // has 2 columns.
  grown.set(1, 500);
  grown.set(2, 1500);
  EXPECT_EQ(grown.cols(), 2);

  NumArray col = NumArray::column({1, 2});
  // A column grows in rows, not columns: setting element 3 of a two-element column gives 3 rows.
  col.set(3, 4);
  EXPECT_EQ(col.rows(), 3);
}

TEST(NumArrayTest, ReadingOutsideRaisesTheIndexError) {
  const NumArray x = NumArray::row({1, 2, 3});
  // Valid indices of a three-element row are 1 to 3, so both 0 and 4 raise Index.
  EXPECT_EQ(kindOf([&] { x.at(0); }), rt::ErrorKind::Index);
  EXPECT_EQ(kindOf([&] { x.at(4); }), rt::ErrorKind::Index);
  EXPECT_EQ(kindOf([&] { x.elements(2, 4); }), rt::ErrorKind::Index);
  EXPECT_EQ(x.elements(2, 1).numel(), 0);  // an empty range reads nothing
  // Index 0 is rejected even on an empty value.
  EXPECT_EQ(kindOf([&] { NumArray().set(0, 1); }), rt::ErrorKind::Index);
}

TEST(NumArrayTest, NumbersThatAreNoIndexSayWhatTheyAre) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* message;
  } cases[] = {
      {0, "Index 0 is not a whole number of at least 1."},
      {-5, "Index -5 is not a whole number of at least 1."},
      {2.5, "Index 2.5 is not a whole number of at least 1."},
      {std::nan(""), "Index NaN is not a whole number of at least 1."},
      {-inf, "Index -Inf is not a whole number of at least 1."},
      {inf, "Index Inf is not a whole number of at least 1."},
      {1e300, "Index 1.0000000000000001e+300 is out of range: no value has that many elements."},
  };
  for (const auto& c : cases) {
    try {
      rt::toIndex(c.value);
      ADD_FAILURE() << c.message;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.kind(), rt::ErrorKind::Index);
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // 9.0e15 is below 2^53, so it is held exactly and converts without loss.
  EXPECT_EQ(rt::toIndex(9.0e15), int64_t{9000000000000000});
}

TEST(NumArrayTest, RowsOfAMatrix) {
  NumArray m = NumArray::undefined("impresp");
  m.setRow(1, NumArray::row({1, 2, 3}));
  m.setRow(2, NumArray::row({4, 5, 6}));
  EXPECT_EQ(m.rows(), 2);
  // at(2, 1) reads row 2, column 1, which holds the first element of the second row.
  EXPECT_EQ(m.at(2, 1), 4);
  EXPECT_EQ(m.rowOf(1).realData(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(kindOf([&] {
              // A replacement row of the wrong width raises AssignmentDimension rather than
              // resizing the matrix.
              m.setRow(2, NumArray::row({1, 2}));
            }),
            rt::ErrorKind::AssignmentDimension);
}

TEST(NumArrayTest, UndefinedValuesNameThemselves) {
  const NumArray sig = NumArray::undefined("sig");
  try {
    // Even asking for the element count of an undefined value raises the error, and the message
    // quotes the value's name.
    sig.numel();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
    EXPECT_NE(e.message().find("\"sig\""), std::string::npos);
  }
}

TEST(NumArrayTest, FieldsOfRecordsAndOfOtherValues) {
  EXPECT_EQ(kindOf([] { NumArray().field("output"); }), rt::ErrorKind::NoFields);
  NumArray handles;
  // A default value with no fields can still take a field by assignment. fieldNames then lists the
  // fields in the order they were set.
  handles.setField("output", NumArray::scalar(0.5));
  handles.setField("Fs_", NumArray::scalar(4096));
  EXPECT_EQ(handles.fieldNames(), (std::vector<std::string>{"output", "Fs_"}));
  EXPECT_EQ(kindOf([&] { handles.field("logo"); }), rt::ErrorKind::NoFields);
}

TEST(NumArrayTest, TextRoundTripsThroughUtf16) {
  const NumArray t = NumArray::text("Haldor - One \xC3\xB8");
  EXPECT_TRUE(t.isText());
  // The 13 plain characters plus the two escaped bytes, which count as one UTF-16 unit, give 14
  // columns.
  EXPECT_EQ(t.cols(), 14);
  EXPECT_EQ(t.toUtf8(), "Haldor - One \xC3\xB8");
  EXPECT_TRUE(NumArray::text("Drum solo").textEquals("Drum solo"));
  // Comparison is exact: a trailing blank or a different case makes texts unequal.
  EXPECT_FALSE(NumArray::text("Drum solo ").textEquals("Drum solo"));
  EXPECT_FALSE(NumArray::text("drum solo").textEquals("Drum solo"));
}

TEST(ArrayOpsTest, ElementwiseArithmeticAndSizeMismatch) {
  const NumArray a = NumArray::row({1, 2, 3});
  // A scalar operand applies to every element: 2 * [1 2 3] + 1 gives [3 5 7].
  EXPECT_EQ((a * 2.0 + 1.0).realData(), (std::vector<double>{3, 5, 7}));
  EXPECT_EQ((a - a).realData(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(kindOf([&] { a + NumArray::row({1, 2}); }), rt::ErrorKind::SizeMismatch);
  // A 1x3 times a 3x1 is a size mismatch, so * works element by element, not as a matrix product.
  EXPECT_EQ(kindOf([&] { a* transpose(a); }), rt::ErrorKind::SizeMismatch);
  const NumArray z = NumArray::complexRow({{3, 4}});
  EXPECT_EQ(rt::abs(z).toDouble(), 5);
}

TEST(ArrayOpsTest, LargestAndSmallestIgnoreNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is skipped rather than winning, and the comparison is signed: the largest of -3 and -7 is
  // -3.
  EXPECT_EQ(rt::maxOf(NumArray::row({nan, -3, -7})), -3);  // signed, NaN skipped
  EXPECT_EQ(rt::minOf(NumArray::row({nan, -3, -7})), -7);
  // With nothing but NaN there is nothing to skip to, so the result is NaN.
  EXPECT_TRUE(std::isnan(rt::maxOf(NumArray::row({nan, nan}))));
}

TEST(ArrayOpsTest, RangesCountWholeSteps) {
  // 0.1 to 2048 in steps of 0.1 has exactly 20480 whole steps despite rounding in 0.1, and the
  // last element is exactly 2048.
  EXPECT_EQ(rt::colon(0.1, 0.1, 2048).numel(), 20480);
  EXPECT_EQ(rt::colon(0.1, 0.1, 2048).at(20480), 2048);
  EXPECT_EQ(rt::colon(1, 5).realData(), (std::vector<double>{1, 2, 3, 4, 5}));
  // A positive step that cannot reach a smaller end gives an empty range.
  EXPECT_EQ(rt::colon(1, 0.25, 0.75).realData(), (std::vector<double>{}));
  EXPECT_EQ(rt::colon(1, -0.25, 0.5).realData(), (std::vector<double>{1, 0.75, 0.5}));
}

}  // namespace
