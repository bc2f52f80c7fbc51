// Drawing sequences of the run's figures, replayed on the graphics model with test data.
#pragma once

#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/num_array.h"

namespace test_support {

// (1, 2, ..., n) / fs: the run's time axes start at one sample period.
inline std::vector<double> timeAxis(size_t n, double fs) {
  std::vector<double> t(n);
  for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i + 1) / fs;
  return t;
}

// Figure 129: three tiles in one column, the padded source over timp2 and the two outputs (one
// sample shorter) over timp3, each tile with its x range fixed.
inline void drawFigure129(const std::vector<double>& padded, const std::vector<double>& out1,
                          const std::vector<double>& out2, double fs) {
  using rt::NumArray;
  const std::vector<double> timp2 = timeAxis(padded.size(), fs);
  const std::vector<double> timp3(timp2.begin(), timp2.end() - 1);
  const auto fixX = [](double end) {
    gfx::setProperties(gfx::currentAxes(), {{"fontsize", NumArray::scalar(8)},
                                            {"XLim", NumArray::row({0, end})},
                                            {"XLimMode", NumArray::text("manual")}});
  };
  gfx::selectFigure(129);
  gfx::tile(3, 1, 1);
  gfx::linePlot(NumArray::row(timp2), NumArray::row(padded));
  fixX(timp2.back());
  gfx::title("Signal");
  gfx::tile(3, 1, 2);
  gfx::linePlot(NumArray::row(timp3), NumArray::row(out1), "r");
  fixX(timp3.back());
  gfx::title("Convolution of input and resonance 1 - INCL THRESHOLD");
  gfx::tile(3, 1, 3);
  gfx::linePlot(NumArray::row(timp3), NumArray::row(out2), "g");
  fixX(timp3.back());
  gfx::title("Convolution of input and resonance 2 - INCL THRESHOLD");
  gfx::xLabel("Time");
}

}  // namespace test_support
