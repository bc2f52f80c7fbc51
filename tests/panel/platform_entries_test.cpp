// Platform routines called by name through the program function table.
#include <gtest/gtest.h>

#include <complex>

#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"

namespace {

using rt::NumArray;

// The record is built from the window's tagged controls and stored through the control's handle,
// then fetched through the window's handle and still maps f01 to the edit box.
TEST(PlatformEntries, TheFrameworksRecordRoutineStoresAndFetches) {
  gfx::resetModel();
  const gfx::Handle window = gfx::createWindow();
  const gfx::Handle box = gfx::createControl(window, "edit", {{"Tag", NumArray::text("f01")}});
  const NumArray built = rt::callFunction("buildHandles", 1, {NumArray::scalar(window)}).at(0);
  EXPECT_EQ(built.field("f01").toDouble(), box);
  const NumArray stored =
      rt::callFunction("handlesRecord", 1, {NumArray::scalar(box), built}).at(0);
  // Called with a handle and a record, the routine stores the record and returns an empty result.
  EXPECT_TRUE(stored.isEmpty());
  EXPECT_EQ(rt::callFunction("handlesRecord", 1, {NumArray::scalar(window)})
                .at(0)
                .field("f01")
                .toDouble(),
            box);
  // Reset again so no window from this test stays in the shared model for the tests that follow.
  gfx::resetModel();
}

TEST(PlatformEntries, NamesTextsAndTheHost) {
  // Calls a routine by name, asks for one result and keeps that one.
  auto call1 = [](std::string_view name, std::vector<NumArray> args) {
    return rt::callFunction(name, 1, std::move(args)).at(0);
  };
  EXPECT_EQ(call1("isValidFieldName", {NumArray::text("peak_dip1")}).toDouble(), 1);
  // A name that begins with a digit is rejected.
  EXPECT_EQ(call1("isValidFieldName", {NumArray::text("1peak")}).toDouble(), 0);
  EXPECT_EQ(call1("isProgramFunction", {NumArray::text("fft22")}).toDouble(), 1);
  EXPECT_EQ(call1("isProgramFunction", {NumArray::text("fft23")}).toDouble(), 0);
  // Surrounding spaces are ignored and the exponent is applied: -2.5 times 10 gives -25.
  EXPECT_EQ(call1("textToNumber", {NumArray::text(" -2.5e1 ")}).toDouble(), -25);
  EXPECT_EQ(call1("numberToText", {NumArray::scalar(4096)}).toUtf8(), "4096");
  // The tests expect a host that is not Windows.
  EXPECT_EQ(call1("isWindowsHost", {}).toDouble(), 0);
  try {
    // A backslash path to a missing picture must raise a File error whose message keeps the path
    // as written.
    rt::callFunction("readPicture", 1, {NumArray::text("no\\such\\logo.jpg")});
    ADD_FAILURE() << "read a missing picture";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::File);
    EXPECT_NE(e.message().find("no\\such\\logo.jpg"), std::string::npos) << e.message();
  }
}

TEST(PlatformEntries, TheAnalyticSignalOfACosineIsTheComplexExponential) {
  const NumArray y = rt::callFunction("analyticSignal", 1, {NumArray::row({1, 0, -1, 0})}).at(0);
  ASSERT_TRUE(y.isComplex());
  // Samples 1, 0, -1, 0 are a cosine at a quarter of the sampling rate; the real parts stay the
  // input and the Hilbert transform 0, 1, 0, -1 becomes the imaginary parts, giving 1, i, -1, -i.
  const std::complex<double> expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int i = 0; i < 4; ++i) {
    // complexAt counts from 1, hence i + 1; the tolerance allows for rounding in the transform.
    EXPECT_NEAR(std::abs(y.complexAt(i + 1) - expected[i]), 0.0, 1e-12) << i;
  }
  // A row input gives a row result.
  EXPECT_EQ(y.rows(), 1);
}

}  // namespace
