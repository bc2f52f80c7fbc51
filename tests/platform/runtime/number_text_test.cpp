/*
 * Tests conversion between numbers and text, joining of text, console display, and host file
 * paths. numberToText and textToNumber are checked against fixed tables, including infinities and
 * NaN. They are also checked under a German numeric locale, where the decimal separator must stay
 * a point. The console test captures every display line and compares them together in one block.
 */
#include "platform/runtime/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/runtime/console.h"
#include "platform/runtime/file_names.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumberTextTest, DefaultNumberToText) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{4096, "4096"},
               {-6, "-6"},
               {0, "0"},
               {0.5, "0.5"},
               {2.1623, "2.1623"},
               {3141.5926535, "3141.5927"},
               {123456.7, "123456.7"},
               {-0.0949951171875, "-0.094995"},
               {inf, "Inf"},
               {-inf, "-Inf"},
               {std::nan(""), "NaN"}};
  // These cases pin down the default format. Whole numbers print without a fraction, 3141.5926535
  // is rounded to 3141.5927, and infinities and NaN print as Inf, -Inf and NaN.
  for (const Case& c : cases) EXPECT_EQ(rt::numberToText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, TextToNumberAcceptsNumbersAndNothingElse) {
  struct Case {
    const char* text;
    // NaN cannot be compared with ==, so the loop below checks such cases with isnan.
    double value;  // NaN where the text is not a number
  } cases[] = {{"500", 500},   {"  -5 ", -5},  {"+2.5", 2.5},  {".5", 0.5},      {"5.", 5},
               {"1e3", 1000},  {"1E-2", 0.01}, {"1e400", inf}, {"-1e400", -inf}, {"1e-400", 0},
               {"inf", inf},   {"-INF", -inf}, {"NaN", NAN},   {"", NAN},        {"abc", NAN},
               {"1.2.3", NAN}, {"12abc", NAN}, {"e5", NAN},    {"- 3", -3},      {"1,5", NAN}};
  for (const Case& c : cases) {
    const double got = rt::textToNumber(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << '"' << c.text << "\" gave " << got;
    } else {
      EXPECT_EQ(got, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(NumberTextTest, ConversionIgnoresTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // If the locale cannot be set, the test is skipped before anything has changed, so no restore is
  // needed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  EXPECT_EQ(rt::textToNumber("2.5"), 2.5);
  EXPECT_EQ(rt::numberToText(2.5), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberTextTest, JoinedLegendTextsAddNoBlanks) {
  const rt::NumArray text = rt::joinText({rt::NumArray::text("Res 1: Q ="), rt::NumArray::scalar(5),
                                          rt::NumArray::text(" , L ="), rt::NumArray::scalar(-6)});
  // Numbers are joined in their default text form, and no blanks are added between the parts.
  EXPECT_EQ(text.toUtf8(), "Res 1: Q =5 , L =-6");
}

TEST(ConsoleTest, DisplayFormats) {
  // Collects what display writes, so that all six lines below can be compared as one text.
  rt::ConsoleCapture console;
  rt::display("k", rt::NumArray::scalar(2.1623));
  rt::display("f0", rt::NumArray::row({500, 1500}));
  // A row this long is shown by its size and type instead of its elements.
  rt::display("sig", rt::NumArray::zeros(1, 13652));
  rt::display("source1", rt::NumArray::text("Drum solo"));
  rt::display("ans", rt::NumArray());
  rt::display("Wn", rt::NumArray::complexScalar({0, 3141.6}));
  EXPECT_EQ(console.text(),
            "k = 2.1623\n"
            "f0 = [500 1500]\n"
            "sig = [1x13652 double]\n"
            "source1 = 'Drum solo'\n"
            "ans = []\n"
            "Wn = 0 + 3141.6i\n");
}

TEST(FileNamesTest, BackslashesAreSeparatorsAndALeadingOneMeansHere) {
  EXPECT_EQ(rt::hostPath("out\\res1out"), "out/res1out");
  // A leading backslash is taken to mean the current folder, so it becomes "./".
  EXPECT_EQ(rt::hostPath("\\res1out"), "./res1out");
  EXPECT_EQ(rt::hostPath("/tmp/x\\input"), "/tmp/x/input");
  EXPECT_EQ(rt::hostPath("my.dir\\res1_and_2_out"), "my.dir/res1_and_2_out");
}

}  // namespace
