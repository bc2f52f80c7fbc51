/*
 * Tests `callEntry`, which checks a call's result and input counts against a `Declaration`, fills
 * an `Invocation` for its body and hands back the results it asks for. The `Declaration` fields
 * the tests rely on are: name, file, declared inputs, declared outputs, the line that count errors
 * report, input names, result names and body. A negative count ends the fixed slots in a trailing
 * list that the body reads as `moreInputs` or fills as `moreResults`. Further tests follow an
 * error through nested `Frame`s into `formatErrorReport`, and bind a function value through the
 * local table of the current frame.
 */
#include "platform/runtime/entry.h"

#include <gtest/gtest.h>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/function_table.h"

namespace {

using rt::NumArray;

// A body that hands back its inputs' count as result 1 and the number of trailing inputs as
// every further result.
void countingBody(rt::Invocation& call) {
  // Result slot 0 gets `inputCount()` and every later slot gets the trailing list's length, so a
  // test can read both counts from the results it requests.
  for (size_t k = 0; k < call.results.size(); ++k) {
    // `inputCount()` stops at the first absent input: `{scalar, absent("b")}` gives 1 and no
    // inputs give 0.
    call.results[k] = NumArray::scalar(k == 0 ? call.inputCount() : call.moreInputs.size());
  }
}

// Reads no input and assigns no result, so missing inputs never fail and an unassigned result is
// caught only by `callEntry` itself.
void emptyBody(rt::Invocation&) {}

// Reads its third input, the way a handler reads `handles`.
void readsThird(rt::Invocation& call) {
  rt::Frame frame("tavrin2", "tavrin2/run1_Callback");
  frame.at(1037);
  // Index 2 is the third declared input, "handles"; `require()` on an absent input throws an
  // Undefined error that names it.
  call.input(2).require();
}

const rt::Declaration frame3Callback{
    "tavrin2/frame3_Callback",           "tavrin2", 3,        0, 125,
    {"hObject", "eventdata", "handles"}, {},        emptyBody};
const rt::Declaration biquad{"biquad_res2f", "biquad_res2f", 14, 5, 7, {}, {}, countingBody};
const rt::Declaration run1Callback{"tavrin2/run1_Callback",
                                   "tavrin2",
                                   3,
                                   0,
                                   1030,
                                   {"hObject", "eventdata", "handles"},
                                   {},
                                   readsThird};
// -1 for both counts: no fixed slots, so every input lands in `moreInputs` and every result comes
// from `moreResults`, unchecked.
const rt::Declaration mainLike{
    "tavrin2", "tavrin2", -1, -1,
    0,         {},        {}, [](rt::Invocation& call) {
                                 call.moreResults = call.moreInputs; }};
// -4 inputs means three fixed inputs and then a trailing list, so 12 inputs pass the count check.
const rt::Declaration openingLike{
    "tavrin2/tavrin2_OpeningFcn",        "tavrin2", -4,          0, 48,
    {"hObject", "eventdata", "handles"}, {},        countingBody};
// Three fixed inputs and only a trailing list of results, which the body fills with its first
// input.
const rt::Declaration outputLike{"tavrin2/tavrin2_OutputFcn",
                                 "tavrin2",
                                 3,
                                 -1,
                                 107,
                                 {"hObject", "eventdata", "handles"},
                                 {},
                                 [](rt::Invocation& call) { call.moreResults = {call.input(0)}; }};
const rt::Declaration twoResults{"pairs",     "pairs", 2, 2, 3, {"a", "b"}, {"first", "second"},
                                 countingBody};
// Declares the result "phi" but its body never assigns it.
const rt::Declaration lazyResult{"truphase", "truphase", 1, 1, 2, {"num"}, {"phi"}, emptyBody};

// `n` scalar ones, enough to fill the inputs a case needs.
std::vector<NumArray> args(int n) { return std::vector<NumArray>(n, NumArray::scalar(1)); }

// Hands back the message of the thrown `rt::Error`, or "" when the call succeeds.
std::string errorText(const rt::Declaration& d, int results, int inputs) {
  try {
    rt::callEntry(d, results, args(inputs));
  } catch (const rt::Error& e) {
    return e.message();
  }
  return "";
}

// Each text must match exactly: file and line from the declaration, "Column: 1", and the declared
// count that was exceeded.
TEST(EntryTest, CountCheckTextsMatchCharacterForCharacter) {
  struct Case {
    const rt::Declaration* d;
    int results, inputs;
    const char* text;
  } cases[] = {
      {&frame3Callback, 0, 4,
       "Run-time Error: File: tavrin2/frame3_Callback Line: 125 Column: 1 The function "
       "\"tavrin2/frame3_Callback\" was called with more than the declared number of inputs (3)."},
      {&frame3Callback, 1, 3,
       "Run-time Error: File: tavrin2/frame3_Callback Line: 125 Column: 1 The function "
       "\"tavrin2/frame3_Callback\" was called with more than the declared number of outputs "
       "(0)."},
      // Both exceeded: the outputs text wins.
      {&frame3Callback, 1, 4,
       "Run-time Error: File: tavrin2/frame3_Callback Line: 125 Column: 1 The function "
       "\"tavrin2/frame3_Callback\" was called with more than the declared number of outputs "
       "(0)."},
      {&biquad, 5, 15,
       "Run-time Error: File: biquad_res2f Line: 7 Column: 1 The function \"biquad_res2f\" was "
       "called with more than the declared number of inputs (14)."},
      {&biquad, 6, 14,
       "Run-time Error: File: biquad_res2f Line: 7 Column: 1 The function \"biquad_res2f\" was "
       "called with more than the declared number of outputs (5)."},
      {&openingLike, 1, 5,
       "Run-time Error: File: tavrin2/tavrin2_OpeningFcn Line: 48 Column: 1 The function "
       "\"tavrin2/tavrin2_OpeningFcn\" was called with more than the declared number of outputs "
       "(0)."},
      {&outputLike, 1, 4,
       "Run-time Error: File: tavrin2/tavrin2_OutputFcn Line: 107 Column: 1 The function "
       "\"tavrin2/tavrin2_OutputFcn\" was called with more than the declared number of inputs "
       "(3)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorText(*c.d, c.results, c.inputs), c.text);
  }
}

TEST(EntryTest, CallsWithinTheDeclaredCountsPass) {
  EXPECT_NO_THROW(rt::callEntry(frame3Callback, 0, args(3)));
  EXPECT_NO_THROW(rt::callEntry(frame3Callback, 0, args(2)));  // an empty handler never reads
  EXPECT_NO_THROW(rt::callEntry(biquad, 5, args(14)));
  // Twelve inputs on the -4 declaration: three fixed slots and nine in the trailing list, none
  // counted against a limit.
  EXPECT_NO_THROW(rt::callEntry(openingLike, 0, args(12)));
  EXPECT_EQ(rt::callEntry(outputLike, 1, args(3)).size(), 1u);
  // No count check on a trailing list of results; asking for more than the list holds is the
  // list's own error.
  try {
    // Seven results are asked for but the body's list holds one, so the error comes from the list
    // and not from a count check.
    rt::callEntry(outputLike, 7, args(3));
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_NE(e.kind(), rt::ErrorKind::CountCheck);
  }
}

TEST(EntryTest, AbsentInputNamesItselfWhenRead) {
  try {
    // Two inputs leave "handles" absent; the call passes the count check and fails only when the
    // body reads it.
    rt::callEntry(run1Callback, 0, args(2));
    FAIL() << "reading the absent input must fail";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
    EXPECT_NE(e.message().find("\"handles\""), std::string::npos) << e.message();
    ASSERT_FALSE(e.frames().empty());
    EXPECT_EQ(e.frames().front().function, "tavrin2/run1_Callback");
    EXPECT_EQ(e.frames().front().line, 1037);
  }
}

TEST(EntryTest, InputCountStopsAtTheFirstAbsentInput) {
  std::vector<NumArray> in = {NumArray::scalar(1), rt::absent("b")};
  EXPECT_EQ(rt::callEntry(twoResults, 1, in)[0].toDouble(), 1);
  // With no inputs the count is 0, and result 1 still comes back although the body only reads
  // counts.
  EXPECT_EQ(rt::callEntry(twoResults, 1, {})[0].toDouble(), 0);
}

TEST(EntryTest, ResultsHandedBack) {
  // Result 1 comes back even when none is requested; further ones only when requested.
  EXPECT_EQ(rt::callEntry(twoResults, 0, args(2)).size(), 1u);
  EXPECT_EQ(rt::callEntry(twoResults, 1, args(2)).size(), 1u);
  EXPECT_EQ(rt::callEntry(twoResults, 2, args(2)).size(), 2u);
}

TEST(EntryTest, UnassignedResultIsCheckedOnlyWhenRequested) {
  // No result is requested, so the unassigned "phi" goes unchecked; requesting one raises
  // UnassignedResult, which names both the function and the result.
  EXPECT_NO_THROW(rt::callEntry(lazyResult, 0, args(1)));
  try {
    rt::callEntry(lazyResult, 1, args(1));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::UnassignedResult);
    EXPECT_NE(e.message().find("\"truphase\""), std::string::npos);
    EXPECT_NE(e.message().find("\"phi\""), std::string::npos);
  }
}

TEST(EntryTest, TrailingListsOfInputsAndResults) {
  // A main-function-like declaration takes every input as its trailing list, without checks.
  const auto out =
      rt::callEntry(mainLike, 3, {NumArray::text("a"), NumArray::text("b"), NumArray::text("c")});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].toUtf8(), "c");
  // No inputs and no results asked for: the list comes back empty and nothing fails.
  EXPECT_TRUE(rt::callEntry(mainLike, 0, {}).empty());
  // Asking for more results than the list holds is an error of the list, not a crash.
  EXPECT_THROW(rt::callEntry(mainLike, 2, {NumArray::text("a")}), rt::Error);

  // Three fixed inputs, then the rest as a list.
  const auto two = rt::callEntry(twoResults, 2, args(2));
  // `twoResults` has no trailing list, so its second result, the list's length, is 0.
  EXPECT_EQ(two[1].toDouble(), 0);
  rt::Declaration opening = openingLike;
  opening.outputs = -1;
  opening.body = [](rt::Invocation& call) {
    call.moreResults = {NumArray::scalar(call.moreInputs.size())};
  };
  // Seven inputs minus the three fixed slots leaves 4 in `moreInputs`, and with outputs -1 result
  // 1 is `moreResults[0]`.
  EXPECT_EQ(rt::callEntry(opening, 1, args(7))[0].toDouble(), 4);
  // Two inputs do not even fill the three fixed slots, so the trailing list is empty.
  EXPECT_EQ(rt::callEntry(opening, 1, args(2))[0].toDouble(), 0);
}

// Three bodies calling each other; the innermost fails.
NumArray inner() {
  // Each `Frame` marks its line on the stack while it lives; the error thrown here collects the
  // frames innermost first as it passes through `middle` and `outer`.
  rt::Frame frame("conv_ola2", "conv_ola2");
  frame.at(30);
  throw rt::Error("block length is shorter than the filter");
}
NumArray middle() {
  rt::Frame frame("biquad_res2f", "biquad_res2f");
  frame.at(84);
  return inner();
}
NumArray outer() {
  rt::Frame frame("mivast1_pink2002f", "mivast1_pink2002f");
  frame.at(201);
  return middle();
}

TEST(ErrorPathTest, ErrorThroughThreeBodiesKeepsThreeFramesAndItsText) {
  try {
    outer();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "block length is shorter than the filter");
    ASSERT_EQ(e.frames().size(), 3u);
    EXPECT_EQ(e.frames()[0].function, "conv_ola2");
    EXPECT_EQ(e.frames()[0].line, 30);
    EXPECT_EQ(e.frames()[1].function, "biquad_res2f");
    EXPECT_EQ(e.frames()[1].line, 84);
    EXPECT_EQ(e.frames()[2].function, "mivast1_pink2002f");
    EXPECT_EQ(e.frames()[2].line, 201);
    // The report has a "RuntimeError" heading, the innermost frame's file and line, the message
    // indented four spaces, and a trace joined by " < ".
    EXPECT_EQ(rt::formatErrorReport(e),
              "RuntimeError\n"
              "Exception!  File: conv_ola2, Line: 30\n"
              "    block length is shorter than the filter\n"
              "Trace: conv_ola2 line 30 < biquad_res2f line 84 < mivast1_pink2002f line 201\n");
  }
}

TEST(ErrorPathTest, ReportWithoutFramesSaysSo) {
  // An error with no frames: its report has a "No File Info., Line: 0" placeholder and neither
  // heading nor trace.
  const rt::Error plain("something failed", rt::ErrorKind::User, "");
  EXPECT_EQ(rt::formatErrorReport(plain),
            "Exception!  File: No File Info., Line: 0\n    something failed\n");
}

TEST(FunctionValueTest, NameBindsToTheCurrentLocalTableWhenMade) {
  static const rt::LocalTable locals{{{"frame3_Callback", &frame3Callback, 3, 0, nullptr}}};
  NumArray bound;
  {
    // The frame's third argument is its local table; `makeFunctionValue` looks the name up there
    // while the frame lives.
    rt::Frame frame("tavrin2", "tavrin2", &locals);
    bound = rt::makeFunctionValue("frame3_Callback");
  }
  // The binding outlives the frame that made it.
  EXPECT_EQ(bound.functionValue().declaration, &frame3Callback);
  EXPECT_EQ(rt::callFunctionValue(bound, 0, args(3)).size(), 0u);

  // A name that names no function fails only when called.
  const NumArray nowhere = rt::makeFunctionValue("no_such_handler");
  try {
    rt::callFunctionValue(nowhere, 0, args(3));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::UnknownFunction);
  }
}

}  // namespace
