// The Qt front end drawing a run's largest figures offscreen: two curves of 480000 points (10 s
// at 48000 Hz) in one axes, and a spectrogram image of 24064 x 7500 levels (48000 Hz, band rows
// 20 to 2000). First show: the window made and drawn from the settled model (and, for the
// image, also from the full data the model still holds). Repaint: the plot drawn again, at the
// same size and at a new size (the reduced data made anew).
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "figure_data.h"
#include "platform/graphics/graphics.h"
#include "platform/qt/graphics_system.h"

namespace {

using bench_data::axis;
using rt::NumArray;

constexpr int64_t kRows = 24064;
constexpr int64_t kCols = 7500;
constexpr int64_t kPoints = 480000;

const NumArray& spectrogramImage() {
  static const NumArray image = bench_data::spectrogramImage(kRows, kCols);
  return image;
}

void drawCurves() {
  static const NumArray t = axis(kPoints, 1.0 / 48000);
  static const NumArray y1 = [] {
    std::vector<double> y(static_cast<size_t>(kPoints));
    for (int64_t i = 0; i < kPoints; ++i) {
      y[static_cast<size_t>(i)] = std::sin(0.001 * i) * std::exp(-1e-5 * i);
    }
    return NumArray::row(std::move(y));
  }();
  static const NumArray y2 = [] {
    std::vector<double> y(static_cast<size_t>(kPoints));
    for (int64_t i = 0; i < kPoints; ++i) y[static_cast<size_t>(i)] = 0.5 * std::cos(0.013 * i);
    return NumArray::row(std::move(y));
  }();
  gfx::selectFigure(130);
  gfx::linePlot(t, y1, "r");
  gfx::holdCurves(true);
  gfx::linePlot(t, y2, "g");
  gfx::holdCurves(false);
  gfx::setProperties(gfx::currentAxes(), {{"fontsize", NumArray::scalar(8)},
                                          {"XLim", NumArray::row({0, 10})},
                                          {"XLimMode", NumArray::text("manual")}});
  gfx::title("Impulse response of Convolution of input and resonances (ALL RES.S)");
}

void drawImageUnsettled() {
  static const NumArray tt = axis(kCols, 64.0 / 48000);
  static const NumArray ff = axis(kRows, 1.0);
  gfx::selectFigure(250);
  gfx::imageScaled(tt, ff, spectrogramImage());
  gfx::axisDirectionXY();
  gfx::colourMapJet();
  gfx::setProperties(gfx::currentAxes(),
                     {{"YLim", NumArray::row({20, 2000})}, {"XLimMode", NumArray::text("manual")}});
  gfx::title("Spectrogram of output (same res as input and impulse responses)");
}

void drawImage() {
  drawImageUnsettled();
  gfx::settleDrawing();  // as the next figure of a run does: the model keeps its display copy
}

// Removes every window and waits for their widgets to go.
void clearWindows() {
  gfx::resetModel();
  qtfront::windowsOnScreen();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QCustomPlot* plotOf(gfx::Handle handle) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->property("handle").toDouble() == handle && widget->isVisible()) {
      return widget->findChild<QCustomPlot*>();
    }
  }
  return nullptr;
}

void firstShow(benchmark::State& state, void (*draw)(), gfx::Handle figure) {
  for (auto _ : state) {
    state.PauseTiming();
    clearWindows();
    draw();
    state.ResumeTiming();
    qtfront::windowsOnScreen();  // makes the window and its plot
    QCustomPlot* plot = plotOf(figure);
    if (plot == nullptr) {
      state.SkipWithError("no window");
      return;
    }
    plot->replot(QCustomPlot::rpImmediateRefresh);
    benchmark::DoNotOptimize(plot->grab());
  }
  clearWindows();
}

void repaint(benchmark::State& state, void (*draw)(), gfx::Handle figure, bool resize) {
  clearWindows();
  draw();
  qtfront::windowsOnScreen();
  QCustomPlot* plot = plotOf(figure);
  if (plot == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  QWidget* window = plot->window();
  window->resize(800, 600);
  plot->replot(QCustomPlot::rpImmediateRefresh);
  bool wide = false;
  for (auto _ : state) {
    if (resize) {
      wide = !wide;
      window->resize(wide ? 1000 : 800, 600);
      QCoreApplication::sendPostedEvents();
    }
    plot->replot(QCustomPlot::rpImmediateRefresh);
    benchmark::DoNotOptimize(plot->grab());
  }
  clearWindows();
}

void BM_CurvesFirstShow(benchmark::State& state) { firstShow(state, drawCurves, 130); }
void BM_CurvesRepaint(benchmark::State& state) { repaint(state, drawCurves, 130, false); }
void BM_CurvesResizeRepaint(benchmark::State& state) { repaint(state, drawCurves, 130, true); }
void BM_ImageFirstShow(benchmark::State& state) { firstShow(state, drawImage, 250); }
// The model still holds the full data: the first show makes its display copy of the band too.
void BM_ImageFirstShowWithDisplayCopy(benchmark::State& state) {
  firstShow(state, drawImageUnsettled, 250);
}
void BM_ImageRepaint(benchmark::State& state) { repaint(state, drawImage, 250, false); }
void BM_ImageResizeRepaint(benchmark::State& state) { repaint(state, drawImage, 250, true); }

BENCHMARK(BM_CurvesFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurvesRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurvesResizeRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageFirstShowWithDisplayCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageResizeRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The graphics system runs offscreen for the whole program and ends before main() returns.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  static char name[] = "qt_bench";
  static char* words[] = {name, nullptr};
  qtfront::GraphicsSystem graphics;
  graphics.start(1, words);
  benchmark::RunSpecifiedBenchmarks();
  graphics.stop();
  benchmark::Shutdown();
  return 0;
}
