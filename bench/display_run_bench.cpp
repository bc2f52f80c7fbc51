// Whole "High" runs drawn on a real X display: the Qt front end on the xcb platform of an Xvfb
// server of the bench's own (1920x1080, 24 bits, no window manager), every figure shown in a
// window of its own, each case in a child process of its own, the engine called by name as the run
// handler calls it. On xcb a window is painted when the X server exposes it and each paint is sent
// to the server, which the offscreen platform of high_run_bench does not show.
//
// Per case:
//   run_s             the run's time
//   gap_ms            the longest interval between two turns of the event loop, from the run's
//                     start until its windows are drawn (a timer due every millisecond: it holds
//                     the computing between two turns as well as the longest turn)
//   turn_ms           the longest turn of the event loop: the front end's pump as the run calls
//                     it, its windows synced with the model and every event waiting handled, the
//                     paints and replots among them
//   fig<N>_replot_ms  figure N's slowest replot: its axes, curves, images and 3-D views drawn into
//                     the plot's buffers (QCustomPlot's beforeReplot to afterReplot)
//   fig<N>_paint_ms   figure N's slowest paint: an expose or update request of its window, its
//                     widgets painted into the backing store and sent to the X server
// Each case also prints to stderr where the run stood after the longest gap and the longest turn
// and the slowest events in them, and a table of the figures: slowest replot and paint, and how
// many.
//
//   build/bench/display_run_bench                                 both cases
//   build/bench/display_run_bench --benchmark_repetitions=5       also medians, min and max
//   DISPLAY_RUN_600S=1 build/bench/display_run_bench ...          also a 600 s file
//   HIGH_RUN_GAPS=1 build/bench/display_run_bench ...             also every gap and turn over
//                                                                 30 ms, with the step after it
//                                                                 and what ran
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qcustomplot.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/picture_reader.h"
#include "platform/qt/graphics_system.h"
#include "platform/qt/picture_reader.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/pump.h"
#include "run_cases.h"

namespace {

using bench_runs::Case;
using bench_runs::Clock;
using bench_runs::seconds;
namespace fs = std::filesystem;

// An Xvfb server of the bench's own while the bench runs, started on first use; it ends with the
// bench, also when the bench is killed.
class VirtualDisplay {
 public:
  static const VirtualDisplay& instance() {
    static const VirtualDisplay display;
    return display;
  }
  // ":N", or empty when the server did not start (then problem() says why).
  const std::string& name() const { return name_; }
  const std::string& problem() const { return problem_; }

  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

 private:
  VirtualDisplay() {
    int channel[2];
    if (pipe(channel) != 0) {
      problem_ = "no pipe to Xvfb";
      return;
    }
    server_ = fork();
    if (server_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(channel[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(channel[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    // The server writes its display number once it takes clients.
    std::string number;
    char c = 0;
    while (server_ > 0 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (!number.empty()) {
      name_ = ":" + number;
      return;
    }
    int status = 0;
    if (server_ > 0) waitpid(server_, &status, 0);
    server_ = -1;
    problem_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "Xvfb is missing (package xvfb; scripts/setup installs it)"
                   : "Xvfb did not start";
  }
  ~VirtualDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }

  pid_t server_ = -1;
  std::string name_, problem_;
};

// The number of the figure whose window holds `object` (its title is "Figure N: ..."); 0 for other
// windows.
int figureOf(const QObject* object) {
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

bool isPaint(QEvent::Type type) {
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
    std::string place = bench_runs::runPlace() + "; " + events + "; " + whatRanSince(start);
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

template <size_t n>
void copyText(char (&to)[n], const std::string& text) {
  std::snprintf(to, n, "%s", text.c_str());
}

struct Report {
  double run = 0, gap = 0, turn = 0;  // seconds
  char gapPlace[400] = {}, turnPlace[400] = {};
  std::array<FigureTimes, 64> figures{};
  int figureCount = 0;
  bool ok = false;
};

Report runCase(const Case& c, const fs::path& userFile, const std::string& display) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", display.c_str(), 1);
  rt::ConsoleCapture quiet;
  int argc = 1;
  char name[] = "display_run_bench";
  char* argv[] = {name, nullptr};
  TimedApplication application(argc, argv);
  qtfront::GraphicsSystem graphics;
  graphics.start(argc, argv);
  // The main window on screen first, as a user has it when the run starts: what showing the first
  // window of the program costs is not a figure's.
  fs::current_path(bench_runs::shareFolder());
  fw::setPictureReader(qtfront::readPicture);
  rt::callFunction("tavrin2", 1, {});
  application.pumpUntilDrawn();
  rt::setPumpHook([&application, frontEnd = rt::pumpHook()] { application.timeTurn(frontEnd); });

  const std::vector<rt::NumArray> settings = bench_runs::runSettings(c, userFile.string());
  Report report;
  const auto start = Clock::now();
  {
    bench_runs::LoopGaps gaps(
        [&](Clock::time_point since) { return application.whatRanSince(since); });
    rt::callFunction("mivast1_pink2002f", 0, settings);
    report.run = seconds(start);
    application.pumpUntilDrawn();
    report.gap = gaps.longest();
    copyText(report.gapPlace, gaps.longestPlace());
  }
  report.turn = application.longestTurn();
  copyText(report.turnPlace, application.longestTurnPlace());
  for (const auto& [figure, times] : application.figures()) {
    if (report.figureCount == static_cast<int>(report.figures.size())) break;
    report.figures[static_cast<size_t>(report.figureCount++)] = times;
  }
  graphics.stop();
  report.ok = true;
  return report;
}

void printReport(const std::string& name, const Report& report) {
  std::fprintf(stderr,
               "\n%s: run %.1f s\n"
               "  longest gap %.0f ms, %s\n"
               "  longest turn %.0f ms, %s\n"
               "  figure  slowest replot ms  slowest paint ms  replots  paints\n",
               name.c_str(), report.run, report.gap * 1000, report.gapPlace, report.turn * 1000,
               report.turnPlace);
  for (int i = 0; i < report.figureCount; ++i) {
    const FigureTimes& f = report.figures[static_cast<size_t>(i)];
    std::fprintf(stderr, "  %6d  %17.1f  %16.1f  %7d  %6d\n", f.figure, f.slowestReplot * 1000,
                 f.slowestPaint * 1000, f.replots, f.paints);
  }
}

void DisplayRun(benchmark::State& state, const Case& c) {
  const VirtualDisplay& display = VirtualDisplay::instance();
  if (display.name().empty()) {
    state.SkipWithError(display.problem().c_str());
    return;
  }
  const fs::path userFile = c.fileSeconds > 0 ? bench_runs::musicFile(c.fileSeconds) : fs::path();
  Report report;
  for (auto _ : state) {
    const std::optional<Report> got =
        bench_runs::inChildProcess<Report>([&] { return runCase(c, userFile, display.name()); });
    if (!got || !got->ok) {
      state.SkipWithError("the run failed");
      return;
    }
    report = *got;
    state.SetIterationTime(report.run);
  }
  printReport(c.name, report);
  state.counters["run_s"] = report.run;
  state.counters["gap_ms"] = report.gap * 1000;
  state.counters["turn_ms"] = report.turn * 1000;
  for (int i = 0; i < report.figureCount; ++i) {
    const FigureTimes& f = report.figures[static_cast<size_t>(i)];
    const std::string figure = "fig" + std::to_string(f.figure);
    state.counters[figure + "_replot_ms"] = f.slowestReplot * 1000;
    state.counters[figure + "_paint_ms"] = f.slowestPaint * 1000;
  }
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

const bool kRegistered = [] {
  static const Case cases[] = {
      // What a user tries first: the longest stored excerpt, the whole band, 3-D views.
      {"HaldorOne/High/band20k/3D", "Haldor - One", 0, 48000, "High", 20000, 1},
      {"File60s/High/band20k/3D", "User wave file", 60, 48000, "High", 20000, 1},
      {"File600s/High/band20k/3D", "User wave file", 600, 48000, "High", 20000, 1},
  };
  const bool longFile = std::getenv("DISPLAY_RUN_600S") != nullptr;
  for (const Case& c : cases) {
    if (c.fileSeconds > 60 && !longFile) continue;
    benchmark::RegisterBenchmark((std::string("DisplayRun/") + c.name).c_str(), DisplayRun, c)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
  }
  return true;
}();

}  // namespace
