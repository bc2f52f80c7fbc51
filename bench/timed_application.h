// The Qt application of a benchmark that times what the program thread does with its windows: each
// turn of the event loop, each event, and per figure its replots and paints.
#pragma once

#include <qcustomplot.h>

#include <QApplication>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/runtime/pump.h"
#include "run_cases.h"

namespace bench_runs {

// The number of the figure whose window holds `object` (its title is "Figure N: ..."); 0 for other
// windows.
inline int figureOf(const QObject* object) {
  QString title;
  if (object->isWidgetType()) {
    title = static_cast<const QWidget*>(object)->window()->windowTitle();
  } else if (object->isWindowType()) {
    title = static_cast<const QWindow*>(object)->title();
  }
  static const QRegularExpression number(QStringLiteral("^Figure (\\d+)"));
  const QRegularExpressionMatch match = number.match(title);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

inline bool isPaint(QEvent::Type type) {
  return type == QEvent::Expose || type == QEvent::UpdateRequest || type == QEvent::Paint;
}

struct FigureTimes {
  int figure = 0;
  int replots = 0, paints = 0;
  double slowestReplot = 0, slowestPaint = 0;  // seconds
};

// The case's Qt application (the graphics system takes the one there is): it times each event it
// hands out, the paints of each figure's window, and through the signals of every plot it meets,
// their replots.
class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    if (auto* plot = qobject_cast<QCustomPlot*>(receiver)) watchReplots(plot);
    const QEvent::Type type = event->type();
    // The class name outlives a receiver that the event deletes.
    const char* receiverClass = receiver->metaObject()->className();
    const bool outermost = depth_ == 0;
    const bool paint = isPaint(type) && paintDepth_ == 0;
    if (outermost) replotInside_ = 0;
    ++depth_;
    paintDepth_ += paint ? 1 : 0;
    const auto start = Clock::now();
    const bool handled = QApplication::notify(receiver, event);
    const double took = seconds(start);
    --depth_;
    paintDepth_ -= paint ? 1 : 0;
    if (outermost) eventSeconds_ += took;
    if (paint) drawn(figureOf(receiver), took, &FigureTimes::slowestPaint, &FigureTimes::paints);
    if (outermost && took >= kNoted) {
      std::string what = eventName(type) + " to " + receiverClass;
      const int figure = type == QEvent::DeferredDelete ? 0 : figureOf(receiver);
      if (figure > 0) what += " of figure " + std::to_string(figure);
      char times[80];
      std::snprintf(times, sizeof times, " (%.0f ms, of it replots %.0f ms)", took * 1000,
                    replotInside_ * 1000);
      noted_.push_back({start, took, what + times});
      if (noted_.size() > 1000) noted_.pop_front();
    }
    return handled;
  }

  // One turn of the event loop as the run asks for it: `pump` is the front end's.
  void timeTurn(const std::function<void()>& pump) {
    const auto start = Clock::now();
    const double eventsBefore = eventSeconds_;
    pump();
    const double took = seconds(start);
    const bool printed = took > 0.03 && printTurns_;
    if (!printed && took <= longestTurn_) return;
    char events[120];
    std::snprintf(events, sizeof events,
                  "%.0f ms in events, %.0f ms outside them (the windows synced with the model)",
                  (eventSeconds_ - eventsBefore) * 1000,
                  (took - eventSeconds_ + eventsBefore) * 1000);
    std::string place = runPlace() + "; " + events + "; " + whatRanSince(start);
    if (printed) std::fprintf(stderr, "turn of %.0f ms %s\n", took * 1000, place.c_str());
    if (took > longestTurn_) {
      longestTurn_ = took;
      longestTurnPlace_ = std::move(place);
    }
  }

  // The events of 2 ms or more handed out since `since`: how many, how long in all, the slowest.
  std::string whatRanSince(Clock::time_point since) const {
    int count = 0;
    double total = 0;
    const Noted* slowest = nullptr;
    for (const Noted& event : noted_) {
      if (event.start < since) continue;
      ++count;
      total += event.took;
      if (slowest == nullptr || event.took > slowest->took) slowest = &event;
    }
    if (slowest == nullptr) return "no event over 2 ms";
    char text[300];
    std::snprintf(text, sizeof text, "events over 2 ms: %d, %.0f ms in all, the slowest %s", count,
                  total * 1000, slowest->what.c_str());
    return text;
  }

  // Turns the event loop as a run does until nothing has been painted or replotted for half a
  // second: the windows a run shows last are painted after it returns.
  void pumpUntilDrawn() {
    const auto start = Clock::now();
    while (seconds(std::max(lastDrawn_, start)) < 0.5 && seconds(start) < 60) {
      rt::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  double longestTurn() const { return longestTurn_; }
  // Where the run stood after the longest turn, and what ran in it.
  const std::string& longestTurnPlace() const { return longestTurnPlace_; }
  const std::map<int, FigureTimes>& figures() const { return figures_; }

 private:
  static constexpr double kNoted = 0.002;
  struct Noted {
    Clock::time_point start;
    double took;
    std::string what;
  };

  static std::string eventName(QEvent::Type type) {
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return key != nullptr ? key : "event " + std::to_string(static_cast<int>(type));
  }

  void watchReplots(QCustomPlot* plot) {
    if (plot->property("benchWatched").toBool()) return;
    plot->setProperty("benchWatched", true);
    auto start = std::make_shared<Clock::time_point>();
    QObject::connect(plot, &QCustomPlot::beforeReplot, plot, [start] { *start = Clock::now(); });
    QObject::connect(plot, &QCustomPlot::afterReplot, plot, [this, plot, start] {
      const double took = seconds(*start);
      replotInside_ += took;
      drawn(figureOf(plot), took, &FigureTimes::slowestReplot, &FigureTimes::replots);
    });
  }

  void drawn(int figure, double took, double FigureTimes::*slowest, int FigureTimes::*count) {
    lastDrawn_ = Clock::now();
    if (figure <= 0) return;
    FigureTimes& times = figures_[figure];
    times.figure = figure;
    times.*slowest = std::max(times.*slowest, took);
    ++(times.*count);
  }

  const bool printTurns_ = std::getenv("HIGH_RUN_GAPS") != nullptr;
  int depth_ = 0, paintDepth_ = 0;
  double replotInside_ = 0;  // seconds of replots in the outermost event now handed out
  double eventSeconds_ = 0;  // in the outermost events handed out so far
  double longestTurn_ = 0;
  std::string longestTurnPlace_;
  std::deque<Noted> noted_;
  std::map<int, FigureTimes> figures_;
  Clock::time_point lastDrawn_;
};

}  // namespace bench_runs
