// The argument-list entries of the ten utilities, reached by name through the program table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/console.h"
#include "platform/runtime/entry.h"
#include "platform/runtime/function_table.h"
#include "test_helpers.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::whereOf;

std::vector<NumArray> ones(int n) { return std::vector<NumArray>(n, NumArray::scalar(1)); }

TEST(UtilityEntriesTest, CountChecksNameTheHeaderLineAndTheDeclaredCounts) {
  struct Case {
    const char* name;
    int inputs, outputs, header;
  } cases[] = {
      {"dbadd", 2, 1, 3},    {"etc", 1, 1, 2},         {"fastconv", 2, 1, 3}, {"fftplot", 4, 0, 3},
      {"pink", 2, 1, 4},     {"conv_ola2", 3, 1, 1},   {"fft22", 3, 1, 3},    {"truphase", 1, 1, 2},
      {"climits1", 2, 1, 3}, {"spectrogram", 4, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rt::FunctionRow* row = rt::findProgramFunction(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->inputs, c.inputs);
    EXPECT_EQ(row->outputs, c.outputs);
    const std::string head = std::string("Run-time Error: File: ") + c.name +
                             " Line: " + std::to_string(c.header) + " Column: 1 The function \"" +
                             c.name + "\" was called with more than the declared number of ";
    EXPECT_EQ(errorOf([&] { rt::callFunction(c.name, 0, ones(c.inputs + 1)); }).message(),
              head + "inputs (" + std::to_string(c.inputs) + ").");
    // Too many results and too many inputs: the outputs text wins.
    EXPECT_EQ(
        errorOf([&] { rt::callFunction(c.name, c.outputs + 1, ones(c.inputs + 1)); }).message(),
        head + "outputs (" + std::to_string(c.outputs) + ").");
  }
}

TEST(UtilityEntriesTest, CallsByNameReachTheBodies) {
  rt::ConsoleCapture console;
  auto call = [](const char* name, int results, std::vector<NumArray> args) {
    return rt::callFunction(name, results, std::move(args));
  };
  EXPECT_NEAR(call("dbadd", 1, {NumArray::scalar(0), NumArray::scalar(0)})[0].at(1),
              20 * std::log10(2.0), 1e-12);
  EXPECT_EQ(call("etc", 1, {NumArray::row({1, 0, -1, 0})})[0].cols(), 4);
  EXPECT_EQ(call("fastconv", 1, {NumArray::row({1, 2, 3}), NumArray::row({1, 1})})[0].cols(), 4);
  EXPECT_EQ(call("conv_ola2", 1,
                 {NumArray::row({1, 1}), NumArray::row({1, 2, 3, 4, 5, 6}), NumArray::scalar(4)})[0]
                .cols(),
            7);
  EXPECT_EQ(
      call("fft22", 1, {NumArray::row({1, 1}), NumArray::scalar(4), NumArray::scalar(0)})[0].cols(),
      4);
  EXPECT_EQ(call("pink", 1, {NumArray::scalar(100), NumArray::scalar(1024)})[0].cols(), 100);
  EXPECT_EQ(call("truphase", 1, {NumArray::complexRow({{1, 1}})})[0].at(1), std::atan(1.0));
  EXPECT_EQ(call("climits1", 1, {NumArray::row({-3.4, 2}), NumArray::scalar(2)})[0].realData(),
            (std::vector<double>{-3, 0}));
  // fftplot with exactly three inputs takes its default colour.
  EXPECT_TRUE(call("fftplot", 0, {NumArray::row({1, 2}), NumArray::scalar(8), NumArray::scalar(3)})
                  .empty());
  // A function with one result hands it back even when none is requested.
  EXPECT_EQ(call("dbadd", 0, {NumArray::scalar(0), NumArray::scalar(0)}).size(), 1u);

  // spectrogram: raw only when two results are requested; defaults for left-out inputs.
  const NumArray wave = NumArray::row(utilities_test::testSignal(1024, 0.2));
  const auto both = call("spectrogram", 2, {wave});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].rows(), 256);
  EXPECT_EQ(both[1].cols(), 57);
  EXPECT_EQ(call("spectrogram", 1, {wave, NumArray::scalar(128)}).size(), 1u);
  EXPECT_EQ(console.text(), "");
}

TEST(UtilityEntriesTest, LeftOutInputsAndUnassignedResults) {
  // A missing input is undefined where it is first read.
  rt::ConsoleCapture console;
  const rt::Error find1 = errorOf([] { rt::callFunction("climits1", 1, {NumArray::scalar(1)}); });
  EXPECT_EQ(find1.kind(), rt::ErrorKind::Undefined);
  EXPECT_NE(find1.message().find("\"find1\""), std::string::npos);
  EXPECT_EQ(whereOf(find1), "climits1:13");
  EXPECT_EQ(whereOf(errorOf([] { rt::callFunction("spectrogram", 2, {}); })), "spectrogram:23");
  EXPECT_EQ(whereOf(errorOf([] { rt::callFunction("pink", 1, {NumArray::scalar(4)}); })), "pink:6");
  // fftplot with three inputs takes its colour; with two, the figure number is missing.
  EXPECT_EQ(whereOf(errorOf([] {
              rt::callFunction("fftplot", 0, {NumArray::row({1, 2}), NumArray::scalar(8)});
            })),
            "fftplot:12");
  // An empty input to truphase leaves phi unassigned.
  const rt::Error phi = errorOf([] { rt::callFunction("truphase", 1, {NumArray()}); });
  EXPECT_EQ(phi.kind(), rt::ErrorKind::UnassignedResult);
}

}  // namespace
