// fft22 and fftplot: the level spectrum on the 1 Hz grid and the notice about long signals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/graphics/describe.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "test_helpers.h"
#include "utilities/fft22.h"
#include "utilities/fftplot.h"

namespace {

using rt::NumArray;
using utilities_test::errorOf;
using utilities_test::expectValuesNear;
using utilities_test::testSignal;
using utilities_test::whereOf;

// The level of a bin whose magnitude is exactly 0, since 20 log10 0 is -Inf; expectValuesNear
// compares infinities by equality rather than by tolerance.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The console text that both fft22 and fftplot are expected to print when the signal has more
// samples than Fs.
const char kNotice[] = "ans = 'Fs < size of input vector.  OK?'\n";

// 20 log10 |X[k]| of the plain n-point DFT of x cut or extended to n samples.
std::vector<double> plainLevels(const std::vector<double>& x, int n) {
  // One level per bin k from 0 to n - 1, so the 0 Hz bin is element 0 here, unlike in fft22's
  // result.
  std::vector<double> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum;
    // Stopping at x.size() treats a shorter signal as padded with zeros, and stopping at n drops
    // samples past n.
    for (int j = 0; j < n && j < static_cast<int>(x.size()); ++j) {
      // Reducing k * j modulo n keeps the angle within one turn, so the twiddle factor stays
      // accurate even when the product is large.
      sum += x[j] * std::polar(1.0, -2 * std::numbers::pi * ((k * j) % n) / n);
    }
    out[k] = 20 * std::log10(std::abs(sum));
  }
  return out;
}

TEST(Fft22Test, HandCase) {
  // Magnitudes 2, sqrt 2, 0, sqrt 2; the 0 Hz bin dropped and 3 Hz repeated.
  rt::ConsoleCapture console;
  // The third input of 0 asks for no figure; with 2 samples against Fs 4 no notice is printed, and
  // 20 log10 of sqrt 2 gives the 3.0103 dB expected.
  const NumArray out2 =
      utilities::fft22(NumArray::row({1, 1}), NumArray::scalar(4), NumArray::scalar(0));
  EXPECT_EQ(out2.rows(), 1);
  expectValuesNear(out2.realData(), {3.0103, -kInf, 3.0103, 3.0103}, 1e-4);
  EXPECT_EQ(console.text(), "");
}

TEST(Fft22Test, ElementKHoldsKHertzAndTheLastRepeats) {
  for (int fs : {2, 13, 64, 99}) {
    SCOPED_TRACE(fs);
    // Fs - 1 samples stay below Fs, so the notice is not printed and the plain DFT pads with one
    // zero.
    const auto x = testSignal(static_cast<size_t>(fs) - 1, 0.21);
    const auto levels = plainLevels(x, fs);
    // Dropping bin 0 and repeating the last level gives Fs elements; for Fs 2 the levels {L0, L1}
    // become {L1, L1}.
    std::vector<double> want(levels.begin() + 1, levels.end());
    want.push_back(want.back());
    const NumArray column =
        utilities::fft22(NumArray::column(x), NumArray::scalar(fs), NumArray::scalar(0));
    // A column signal gives a column result.
    EXPECT_EQ(column.cols(), 1);
    expectValuesNear(column.realData(), want, 1e-9);
  }
}

TEST(Fft22Test, LevelsStayExactForTinyAndHugeSignals) {
  // Squaring first would lose both: |X| of 1e-170 squares to 0 (-Inf dB), of 1e170 to Inf.
  const auto x = testSignal(40, 0.37);
  const auto levels = plainLevels(x, 64);
  for (double scale : {1e-170, 1e170, 1.0}) {
    SCOPED_TRACE(scale);
    std::vector<double> scaled = x;
    for (double& v : scaled) v *= scale;
    std::vector<double> want(levels.begin() + 1, levels.end());
    want.push_back(want.back());
    // Scaling the signal by s shifts every level by 20 log10 s, for example by -3400 dB for
    // 1e-170.
    for (double& level : want) level += 20 * std::log10(scale);
    // Through the function table with one result asked for; element 0 is out2.
    const auto out2 = rt::callFunction(
        "fft22", 1, {NumArray::row(scaled), NumArray::scalar(64), NumArray::scalar(0)})[0];
    expectValuesNear(out2.realData(), want, 1e-9);
  }
}

// Exactly Fs samples print nothing, while one sample more prints the notice, yet the spectrum is
// the same because only the first Fs samples are used.
TEST(Fft22Test, NoticeForASignalLongerThanFsWhichIsCut) {
  rt::ConsoleCapture console;
  auto x = testSignal(16, 0.5);
  const NumArray exact =
      utilities::fft22(NumArray::row(x), NumArray::scalar(16), NumArray::scalar(0));
  EXPECT_EQ(console.text(), "");
  x.push_back(100);  // the 17th sample is left out of the spectrum
  const NumArray longer =
      utilities::fft22(NumArray::row(x), NumArray::scalar(16), NumArray::scalar(0));
  EXPECT_EQ(console.text(), kNotice);
  expectValuesNear(longer.realData(), exact.realData(), 1e-12);
}

// With Fs of 0 or 1 there is at most the 0 Hz bin, which is dropped, so no element is left to
// repeat and an Index error is raised even for an empty signal.
TEST(Fft22Test, FsBelowTwoHasNoElementToRepeat) {
  for (double fs : {0.0, 1.0}) {
    const rt::Error e =
        errorOf([&] { utilities::fft22(NumArray(), NumArray::scalar(fs), NumArray::scalar(0)); });
    EXPECT_EQ(e.kind(), rt::ErrorKind::Index) << fs;
    EXPECT_EQ(whereOf(e), "fft22:16") << fs;
  }
  // An absent third input is reported from a later frame than the Fs check.
  EXPECT_EQ(whereOf(errorOf([] {
              utilities::fft22(NumArray::row({1}), NumArray::scalar(4), rt::absent("debug"));
            })),
            "fft22:18");
}

// Five samples against Fs 4 print the notice before the absent figure number fails, and the error
// message names the variable fig.
TEST(FftplotTest, NoticeThenTheMissingFigureNumber) {
  rt::ConsoleCapture console;
  const rt::Error e = errorOf([] {
    utilities::fftplot(NumArray::row({1, 2, 3, 4, 5}), NumArray::scalar(4), rt::absent("fig"));
  });
  EXPECT_EQ(console.text(), kNotice);
  EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
  EXPECT_NE(e.message().find("\"fig\""), std::string::npos);
  EXPECT_EQ(whereOf(e), "fftplot:12");
}

}  // namespace

namespace {

using json = nlohmann::json;

// Resets the graphics model before and after each test so that windows, the current figure and the
// selection log do not carry over between tests.
class SpectrumFigureTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }
  void TearDown() override { gfx::resetModel(); }

  // Parsed afresh on each call, so it shows the model as it stands at that moment.
  static json model() { return json::parse(gfx::describeModel()); }
  // The lines of the first axes of figure `number` (null when there is no such figure).
  static json lines(double number) { return axes(number)["lines"]; }
  // Matches windows by their figure number and returns only the first axes, or null when no window
  // has that number.
  static json axes(double number) {
    const json all = model();
    for (const auto& w : all["windows"]) {
      if (w["number"] == number) return w["axes"][0];
    }
    return nullptr;
  }
};

// A figure number of 0 must leave the model without windows; a non-zero number selects that figure
// and draws one line.
TEST_F(SpectrumFigureTest, Fft22DrawsOnlyForANonZeroFigureNumber) {
  utilities::fft22(NumArray::row({1, 1}), NumArray::scalar(4), NumArray::scalar(0));
  EXPECT_TRUE(model()["windows"].empty());

  utilities::fft22(NumArray::row(testSignal(20, 0.3)), NumArray::scalar(16), NumArray::scalar(11));
  EXPECT_EQ(model()["currentFigure"], 11);
  const json drawn = lines(11);
  ASSERT_EQ(drawn.size(), 1u);
  // out2 against its element numbers: 1 to Fs Hz.
  EXPECT_EQ(drawn[0]["points"], 16);
  EXPECT_EQ(drawn[0]["xFirst"], 1);
  EXPECT_EQ(drawn[0]["xLast"], 16);
}

// fftplot draws all Fs bins, 0 Hz included, and the selection log records each figure in the order
// it was selected.
TEST_F(SpectrumFigureTest, FftplotDrawsAllBinsOnALogarithmicAxis) {
  const NumArray h = NumArray::row(testSignal(30, 0.8));
  utilities::fftplot(h, NumArray::scalar(64), NumArray::scalar(120));  // colour "b" by default
  utilities::fftplot(h, NumArray::scalar(64), NumArray::scalar(125), NumArray::text("r"));
  EXPECT_EQ(gfx::selectionLog(), (std::vector<double>{120, 125}));
  for (auto [figure, spec] : {std::pair{120.0, "b"}, std::pair{125.0, "r"}}) {
    SCOPED_TRACE(figure);
    const json drawn = lines(figure);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]["spec"], spec);
    EXPECT_EQ(drawn[0]["points"], 64);
    EXPECT_EQ(drawn[0]["xFirst"], 0);  // element i at i - 1 Hz
    EXPECT_EQ(drawn[0]["xLast"], 63);
    EXPECT_EQ(axes(figure)["xScale"], "log");
  }
}

// Each case compares XData and YData read back from the drawn line with the plain DFT levels.
TEST_F(SpectrumFigureTest, FftplotLevelsAgainstAPlainDftAtEveryScale) {
  struct Case {
    double scale;
    int Fs;
    const char* colour;  // nullptr: three inputs, the default "b"
    double figure;
  } cases[] = {
      {1.0, 64, nullptr, 120},
      {1.0, 45, "g", 122},  // odd length: no bin at half the rate
      {1e-170, 64, "r", 125},
      {1e170, 64, nullptr, 127},
  };
  // 30 samples, fewer than every Fs in the cases, so each spectrum is zero-padded and no notice is
  // printed.
  const auto x = testSignal(30, 0.8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figure);
    std::vector<double> scaled = x;
    for (double& v : scaled) v *= c.scale;
    std::vector<NumArray> args = {NumArray::row(scaled), NumArray::scalar(c.Fs),
                                  NumArray::scalar(c.figure)};
    if (c.colour != nullptr) args.push_back(NumArray::text(c.colour));
    rt::callFunction("fftplot", 0, std::move(args));
    EXPECT_EQ(model()["currentFigure"], c.figure);
    const json drawn = lines(c.figure);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]["spec"], c.colour != nullptr ? c.colour : "b");
    EXPECT_EQ(axes(c.figure)["xScale"], "log");
    // The JSON model stores the line handle as a number, which getProperty takes to read the
    // line's data.
    const gfx::Handle line = drawn[0]["handle"].get<double>();
    std::vector<double> frequencies(static_cast<size_t>(c.Fs));
    for (int i = 0; i < c.Fs; ++i) frequencies[i] = i;
    EXPECT_EQ(gfx::getProperty(line, "XData").realData(), frequencies);
    std::vector<double> want = plainLevels(x, c.Fs);
    for (double& level : want) level += 20 * std::log10(c.scale);
    expectValuesNear(gfx::getProperty(line, "YData").realData(), want, 1e-9);
  }
}

// The caller turns hold on itself; fftplot does not switch it off, so two calls on figure 130
// leave two lines.
TEST_F(SpectrumFigureTest, FftplotLeavesTheHoldToItsCaller) {
  gfx::selectFigure(130);
  gfx::holdCurves(true);
  utilities::fftplot(NumArray::row({1, 2}), NumArray::scalar(8), NumArray::scalar(130),
                     NumArray::text("r"));
  utilities::fftplot(NumArray::row({2, 1}), NumArray::scalar(8), NumArray::scalar(130),
                     NumArray::text("g"));
  EXPECT_EQ(lines(130).size(), 2u);
}

}  // namespace
