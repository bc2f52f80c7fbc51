// The graphics model with a run's largest data: spectrogram images of 24064 x 15000 values (48000
// Hz, about 20 s of source) and curves of 480000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "figure_data.h"
#include "platform/graphics/graphics.h"

namespace {

using bench_data::axis;
using rt::NumArray;

constexpr int64_t kRows = 24064;  // (94 x 512) / 2 rows: 48000 Hz
constexpr int64_t kCols = 15000;

const NumArray& spectrogramImage() {
  static const NumArray image = bench_data::spectrogramImage(kRows, kCols);
  return image;
}

// One spectrogram figure as the engine draws it: the image, then its band (rows 20 to 2000),
// then the next figure, which settles the display copy.
void BM_SpectrogramFigure(benchmark::State& state) {
  const NumArray& image = spectrogramImage();
  const NumArray tt = axis(kCols, 64.0 / 48000);
  const NumArray ff = axis(kRows, 1.0);
  for (auto _ : state) {
    gfx::resetModel();
    gfx::selectFigure(250);
    gfx::imageScaled(tt, ff, image);
    gfx::axisDirectionXY();
    gfx::colourMapJet();
    gfx::setProperties(gfx::currentAxes(), {{"YLim", NumArray::row({20, 2000})},
                                            {"XLimMode", NumArray::text("manual")}});
    gfx::selectFigure(251);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_SpectrogramFigure)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two curves of 480000 points (10 s at 48000 Hz) into one axes.
void BM_TwoLongCurves(benchmark::State& state) {
  const int64_t n = 480000;
  const NumArray t = axis(n, 1.0 / 48000);
  std::vector<double> y(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) y[static_cast<size_t>(i)] = std::sin(0.001 * i);
  const NumArray y1 = NumArray::row(y);
  for (auto _ : state) {
    gfx::resetModel();
    gfx::selectFigure(129);
    gfx::linePlot(t, y1, "r");
    gfx::holdCurves(true);
    gfx::linePlot(t, y1, "g");
    gfx::holdCurves(false);
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_TwoLongCurves)->Unit(benchmark::kMillisecond);

}  // namespace
