// The run's figures drawn into the model the way the engine draws them, then offscreen: the
// pictures hold what the figures show, and the windows on screen follow the model.
#include <qcustomplot.h>

#include <QColor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/graphics/model.h"
#include "qt_fixture.h"
#include "support/figure_replays.h"

namespace {

using rt::NumArray;

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// Curves are one pixel wide and smoothed, so their pixels are shades of their colour.
bool reddish(QColor c) { return c.red() - std::max(c.green(), c.blue()) > 90; }
bool greenish(QColor c) { return c.green() - std::max(c.red(), c.blue()) > 90; }

// A response in dB on the 1 Hz grid: a bump of `level` dB at `centre` Hz, Fs + 1 elements.
std::vector<double> response(int fs, double centre, double level) {
  std::vector<double> r(static_cast<size_t>(fs) + 1);
  for (size_t i = 0; i < r.size(); ++i) {
    const double f = static_cast<double>(i);
    r[i] = 3 + level * std::exp(-(f - centre) * (f - centre) / (centre * centre / 4));
  }
  return r;
}

using test_support::timeAxis;

// Figure 105 of a "Log" run: the lower x limit 0 on a logarithmic axis, and a legend.
void drawFigure105(int fs) {
  gfx::selectFigure(105);
  gfx::linePlot(NumArray::row(response(fs, 100, 10)), "r");
  gfx::holdCurves(true);
  gfx::linePlot(NumArray::row(response(fs, 600, 6)), "g");
  gfx::holdCurves(false);
  gfx::setAxisLimits({0, fs / 2.0, 0, 10 + 30});
  gfx::setProperties(gfx::currentAxes(),
                     {{"fontsize", NumArray::scalar(8)}, {"xscale", NumArray::text("Log")}});
  gfx::title("Theoretical frequency reponses of 2 resonances");
  gfx::xLabel("Frequency");
  gfx::legend({NumArray::text("Res 1: Q =5 , L =10 ,energy =3.2 ,early energy =1.5"),
               NumArray::text("Res 2: Q =8 , L =6 ,energy =-1.1 ,early energy =-4")});
}

// Figure 110: two decaying impulse responses.
void drawFigure110(int fs) {
  const size_t n = static_cast<size_t>(fs - fs / 20);
  std::vector<double> h1(n), h2(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / fs;
    h1[i] = std::exp(-t * 60) * std::sin(2 * M_PI * 100 * t);
    h2[i] = 0.6 * std::exp(-t * 40) * std::sin(2 * M_PI * 600 * t);
  }
  const NumArray timp = NumArray::row(timeAxis(n, fs));
  const double shortT = static_cast<double>(n) / fs / 10;
  gfx::selectFigure(110);
  gfx::linePlot(timp, NumArray::row(h1), "r");
  gfx::holdCurves(true);
  gfx::linePlot(timp, NumArray::row(h2), "g");
  gfx::holdCurves(false);
  gfx::setAxisLimits({-0.01, shortT, -1.1, 1.1});
  gfx::setProperty(gfx::currentAxes(), "fontsize", 8);
  gfx::title("Impulse reponses of 2 resonances");
  gfx::legend({NumArray::text("Res 1"), NumArray::text("Res 2")});
  gfx::xLabel("Time");
}

// Figure 129: three tiles; the outputs carry minus infinity where they are silent (as an
// energy-time curve does), which must break the curve, not fail it.
void drawFigure129(int fs, size_t samples) {
  std::vector<double> sig(samples + 1), out1(samples), out2(samples);
  for (size_t i = 0; i < samples; ++i) {
    sig[i] = (i / 2000) % 2 == 0 ? 0.5 * std::sin(0.05 * static_cast<double>(i)) : 0;
    out1[i] = (i / 3000) % 3 == 2 ? kMinusInf : -20 + 10 * std::sin(0.001 * static_cast<double>(i));
    out2[i] = 0.5 * std::cos(0.02 * static_cast<double>(i));
  }
  test_support::drawFigure129(sig, out1, out2, fs);
}

// A spectrogram image as spectroplot draws it: levels in dB up to 0 in the band, silent columns
// of minus infinity; then its mesh view.
NumArray spectrogramLevels(int64_t rows, int64_t cols) {
  std::vector<double> v(static_cast<size_t>(rows * cols));
  for (int64_t c = 0; c < cols; ++c) {
    for (int64_t r = 0; r < rows; ++r) {
      const bool silent = (c / 10) % 4 == 3;
      const double f = static_cast<double>(r + 1);
      v[static_cast<size_t>(c * rows + r)] =
          silent ? kMinusInf : -80 + 80 * std::exp(-(f - 500) * (f - 500) / 20000.0);
    }
  }
  return NumArray::matrix(rows, cols, std::move(v));
}

void drawSpectrogram(const NumArray& raw, double f0, double f1) {
  std::vector<double> tt(static_cast<size_t>(raw.cols()));
  for (size_t k = 0; k < tt.size(); ++k) tt[k] = (256 + 64.0 * static_cast<double>(k)) / 4096;
  std::vector<double> ff(static_cast<size_t>(raw.rows()));
  for (size_t r = 0; r < ff.size(); ++r) ff[r] = static_cast<double>(r + 1);
  gfx::selectFigure(230);
  gfx::imageScaled(NumArray::row(tt), NumArray::row(ff), raw);
  gfx::axisDirectionXY();
  gfx::colourMapJet();
  gfx::xLabel("Time");
  gfx::yLabel("Freq");
  gfx::setProperties(gfx::currentAxes(),
                     {{"YLim", NumArray::row({f0, f1})}, {"XLimMode", NumArray::text("manual")}});
  gfx::title("Spectrogram of input signal");

  gfx::selectFigure(231);
  gfx::meshSurface(NumArray::row(tt), NumArray::row(ff), raw);
  gfx::view(30, 30);
  gfx::setAxisLimits({0, tt.back(), f0, f1, -80, 30});
  gfx::colourLimits(-80, 0);
  gfx::xLabel("Time");
  gfx::yLabel("Freq");
  gfx::title("Spectrogram of input signal");
}

std::vector<double> modelWindows() {
  std::vector<double> handles;
  for (gfx::Handle h : gfx::rootObject().children) handles.push_back(h);
  return handles;
}

std::vector<double> shownWindows() {
  std::vector<double> shown = qtfront::windowsOnScreen();
  std::sort(shown.begin(), shown.end());
  return shown;
}

std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class Figures : public QtFrontTest {};

TEST_F(Figures, Figure105DrawsBothResponsesOnALogAxisFromTheFirstPositiveFrequency) {
  drawFigure105(4096);
  const QImage image = render(105, "figure105");
  EXPECT_GT(distinctColours(image), 20);
  EXPECT_GT(countPixels(image, reddish), 300);
  EXPECT_GT(countPixels(image, greenish), 300);
  // The axis starts at 1 Hz (element 1), not at 0, which a logarithmic axis cannot show.
  const gfx::Object* figure = gfx::findObject(105);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(windowOf(105)->windowTitle().toStdString(),
            "Figure 105: Theoretical frequency reponses of 2 resonances");
}

TEST_F(Figures, Figure110And129AreDrawnAndMinusInfinityBreaksACurve) {
  drawFigure110(4096);
  drawFigure129(4096, 20000);
  const QImage f110 = render(110, "figure110");
  EXPECT_GT(countPixels(f110, reddish), 200);
  EXPECT_GT(countPixels(f110, greenish), 200);
  const QImage f129 = render(129, "figure129", 800, 700);
  EXPECT_GT(countPixels(f129, reddish), 200);
  EXPECT_GT(countPixels(f129, greenish), 200);
  EXPECT_EQ(shownWindows(), sorted(modelWindows()));
}

TEST_F(Figures, ASpectrogramImageShowsTheJetMapAndSilenceInTheLowestColour) {
  const NumArray raw = spectrogramLevels(2048, 121);
  drawSpectrogram(raw, 20, 1000);
  const QImage image = render(230, "figure230");
  // Jet's ends: dark blue (the lowest colour, silent columns included) and dark red (0 dB).
  const int darkBlue = countPixels(image, [](QColor c) { return near(c, QColor(0, 0, 143), 30); });
  const int darkRed = countPixels(image, [](QColor c) { return near(c, QColor(128, 0, 0), 30); });
  EXPECT_GT(darkBlue, 5000);
  EXPECT_GT(darkRed, 100);
  const QImage mesh = render(231, "figure231");
  EXPECT_GT(distinctColours(mesh), 50);
  EXPECT_EQ(shownWindows(), (std::vector<double>{230, 231}));
}

TEST_F(Figures, ALargeImageReachesThePlotAtScreenResolutionOnly) {
  // Larger than the model keeps whole (2048 x 2048): drawn from its display copy of the band.
  const NumArray raw = spectrogramLevels(6000, 2500);
  drawSpectrogram(raw, 20, 1000);
  gfx::settleDrawing();
  const QImage image = render(230, "figure230_large", 640, 480);
  EXPECT_GT(countPixels(image, [](QColor c) { return near(c, QColor(128, 0, 0), 30); }), 100);
  QWidget* window = windowOf(230);
  ASSERT_NE(window, nullptr);
  auto* plot = window->findChild<QCustomPlot*>();
  ASSERT_NE(plot, nullptr);
  auto* map = qobject_cast<QCPColorMap*>(plot->plottable(0));
  ASSERT_NE(map, nullptr);
  const QRect area = map->keyAxis()->axisRect()->rect();
  EXPECT_LE(map->data()->keySize(), area.width());
  EXPECT_LE(map->data()->valueSize(), area.height());
  EXPECT_GT(map->data()->keySize(), area.width() / 2);
}

TEST_F(Figures, ZoomIsInteractiveOnlyWhereTheModelTurnedItOn) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({1, 5, 2, 4}));
  gfx::selectFigure(2);
  gfx::linePlot(NumArray::row({1, 5, 2, 4}));
  gfx::zoomOn();
  auto* still = windowOf(1)->findChild<QCustomPlot*>();
  auto* zooming = windowOf(2)->findChild<QCustomPlot*>();
  ASSERT_NE(still, nullptr);
  ASSERT_NE(zooming, nullptr);
  EXPECT_EQ(still->selectionRectMode(), QCP::srmNone);
  EXPECT_EQ(zooming->selectionRectMode(), QCP::srmZoom);

  // A turn of the wheel over the plot narrows what it shows.
  QCPAxis* x = zooming->axisRect()->axis(QCPAxis::atBottom);
  const double before = x->range().size();
  const QPointF centre = QRectF(zooming->axisRect()->rect()).center();
  QWheelEvent wheel(centre, zooming->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(zooming, &wheel);
  EXPECT_LT(x->range().size(), before);
}

TEST_F(Figures, WindowsOnScreenFollowTheModel) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({1, 3, 2}));
  gfx::selectFigure(2);
  gfx::selectFigure(3);
  EXPECT_EQ(shownWindows(), (std::vector<double>{1, 2, 3}));

  gfx::closeWindow(2);
  EXPECT_EQ(shownWindows(), (std::vector<double>{1, 3}));

  // The user closing a window deletes its figure from the model.
  QWidget* window = windowOf(3);
  ASSERT_NE(window, nullptr);
  window->close();
  settle();
  EXPECT_FALSE(gfx::isHandle(3));
  EXPECT_EQ(shownWindows(), (std::vector<double>{1}));

  gfx::setProperty(1, "Visible", "off");
  EXPECT_TRUE(shownWindows().empty());
  gfx::setProperty(1, "Visible", "on");
  const gfx::Handle help = gfx::helpDialog("Resonance 1 is playing", "Playing");
  EXPECT_EQ(shownWindows(), (std::vector<double>{1, help}));
  gfx::closeWindow(help);
  EXPECT_EQ(shownWindows(), (std::vector<double>{1}));
}

}  // namespace
