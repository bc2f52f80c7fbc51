#include "timed_application.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>
#include <string>
#include <thread>

#include "run_cases.h"

namespace {

using std::chrono::milliseconds;

// A widget whose every paint takes 15 ms at least.
class SlowPaint : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { std::this_thread::sleep_for(milliseconds(15)); }
};

struct Timed {
  int figureCount = 0, figure = 0, replots = 0, paints = 0;
  double slowestReplot = 0, slowestPaint = 0, longestTurn = 0, waited = 0;
  char turnPlace[400] = {};
  int titled[5] = {};
};

// A figure whose replots take 20 ms and whose paints 15 ms at least, beside a window that is no
// figure, shown while the loop turns as a run turns it: each turn 10 ms of work outside any event,
// then the events waiting.
TEST(TimedApplication, TimesEachFiguresReplotsAndPaintsAndTheLongestTurn) {
  const auto timed = bench_runs::inChildProcess<Timed>([] {
    int argc = 1;
    char name[] = "bench_tests";
    char* argv[] = {name, nullptr};
    bench_runs::TimedApplication application(argc, argv);
    QWidget panel;
    panel.setWindowTitle("tavrin2");
    new SlowPaint(&panel);
    QWidget figure;
    figure.setWindowTitle("Figure 7: Spectrogram of output");
    auto* plot = new QCustomPlot(&figure);
    QObject::connect(plot, &QCustomPlot::afterLayout,
                     [] { std::this_thread::sleep_for(milliseconds(20)); });
    new SlowPaint(&figure);
    rt::setPumpHook([&application] {
      application.timeTurn([] {
        std::this_thread::sleep_for(milliseconds(10));
        QCoreApplication::processEvents();
      });
    });
    panel.show();
    figure.show();
    const auto start = bench_runs::Clock::now();
    application.pumpUntilDrawn();
    rt::setPumpHook(nullptr);

    Timed result;
    result.waited = bench_runs::seconds(start);
    result.figureCount = static_cast<int>(application.figures().size());
    if (!application.figures().empty()) {
      const bench_runs::FigureTimes& times = application.figures().begin()->second;
      result.figure = times.figure;
      result.replots = times.replots;
      result.paints = times.paints;
      result.slowestReplot = times.slowestReplot;
      result.slowestPaint = times.slowestPaint;
    }
    result.longestTurn = application.longestTurn();
    std::snprintf(result.turnPlace, sizeof result.turnPlace, "%s",
                  application.longestTurnPlace().c_str());
    // The number a window's title gives, for the window and what it holds.
    const char* titles[] = {"Figure 250", "Figure 12: Signal", "My Figure 3", "Figure", ""};
    for (int i = 0; i < 5; ++i) {
      figure.setWindowTitle(titles[i]);
      result.titled[i] = bench_runs::figureOf(plot);
    }
    return result;
  });
  ASSERT_TRUE(timed);
  EXPECT_EQ(timed->figureCount, 1);
  EXPECT_EQ(timed->figure, 7);
  EXPECT_GE(timed->replots, 1);
  EXPECT_GE(timed->slowestReplot, 0.02);
  EXPECT_GE(timed->paints, 1);
  EXPECT_GE(timed->slowestPaint, 0.015);
  EXPECT_GE(timed->longestTurn, 0.03);
  const std::string place = timed->turnPlace;
  EXPECT_NE(place.find("ms outside them"), std::string::npos) << place;
  EXPECT_NE(place.find("of figure 7"), std::string::npos) << place;
  // Half a second in which nothing was drawn ends the wait.
  EXPECT_GE(timed->waited, 0.5);
  EXPECT_LT(timed->waited, 30.0);
  EXPECT_EQ(timed->titled[0], 250);
  EXPECT_EQ(timed->titled[1], 12);
  EXPECT_EQ(timed->titled[2], 0);
  EXPECT_EQ(timed->titled[3], 0);
  EXPECT_EQ(timed->titled[4], 0);
}

}  // namespace
