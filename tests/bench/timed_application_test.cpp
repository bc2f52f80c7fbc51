#include "timed_application.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "run_cases.h"

namespace {

using std::chrono::milliseconds;

// A widget whose every paint takes 40 ms at least.
class SlowPaint : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { std::this_thread::sleep_for(milliseconds(40)); }
};

struct Timed {
  int figureCount = 0, figure = 0, replots = 0, paints = 0;
  double slowestReplot = 0, slowestPaint = 0, longestTurn = 0, waited = 0;
  char turnPlace[400] = {};
  int titled[5] = {};
};

// A figure whose replots take 20 ms at least and whose window holds two widgets that take 40 ms
// each to paint, beside a window that is no figure, shown while the loop turns as a run turns it:
// each turn 10 ms of work outside any event, then the events waiting. An event of 30 ms comes
// before the first turn.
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
    figure.resize(300, 200);
    // The plot's own repaints leave the slow widgets alone: only painting the whole window
    // takes 80 ms.
    auto* plot = new QCustomPlot(&figure);
    plot->setGeometry(0, 0, 150, 200);
    QObject::connect(plot, &QCustomPlot::afterLayout,
                     [] { std::this_thread::sleep_for(milliseconds(20)); });
    (new SlowPaint(&figure))->setGeometry(150, 0, 150, 100);
    (new SlowPaint(&figure))->setGeometry(150, 100, 150, 100);
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(milliseconds(30)); });
    QCoreApplication::processEvents();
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
  EXPECT_GE(timed->slowestPaint, 0.08);
  EXPECT_GE(timed->longestTurn, 0.03);
  // The turn's time split between its events and the work outside them, then its events over 2
  // ms, each counted once (a paint inside another is part of it).
  const std::string place = timed->turnPlace;
  std::smatch split;
  ASSERT_TRUE(std::regex_search(place, split,
                                std::regex("(\\d+) ms in events, (\\d+) ms outside them.*"
                                           "events over 2 ms: \\d+, (\\d+) ms in all")))
      << place;
  const int inEvents = std::stoi(split[1]), outside = std::stoi(split[2]);
  EXPECT_NEAR((inEvents + outside) / 1000.0, timed->longestTurn, 0.0015) << place;
  EXPECT_GE(outside, 10) << place;
  EXPECT_LE(std::stoi(split[3]), inEvents + 1) << place;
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
