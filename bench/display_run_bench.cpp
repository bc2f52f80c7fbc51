// Whole "High" runs drawn on a real X display: the Qt front end on the xcb platform of an Xvfb
// server of the bench's own (1920x1080, 24 bits, no window manager), every figure shown in a
// window of its own, each case in a child process of its own, the engine called by name as the run
// handler calls it. On xcb a window is painted when the X server exposes it and each paint is sent
// to the server, which the offscreen platform of high_run_bench does not show.
//
// Per case:
//   run_s             the run's time
//   gap_ms            the longest interval between two ticks of a timer due every millisecond,
//                     from the run's start until its windows are drawn: the computing between two
//                     turns of the event loop and what a turn handles before the tick (the tick
//                     may come in the middle of a turn, which then shows as two gaps)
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

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/picture_reader.h"
#include "platform/qt/graphics_system.h"
#include "platform/qt/picture_reader.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/pump.h"
#include "platform/runtime/thread_limits.h"
#include "run_cases.h"
#include "timed_application.h"
#include "virtual_display.h"

namespace {

using bench_runs::Case;
using bench_runs::Clock;
using bench_runs::FigureTimes;
using bench_runs::seconds;
namespace fs = std::filesystem;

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
  // As the program starts: the threads bounded before any starts, the compute thread with its
  // workers started with the graphics system.
  rt::limitThreadReservations();
  rt::ConsoleCapture quiet;
  int argc = 1;
  char name[] = "display_run_bench";
  char* argv[] = {name, nullptr};
  bench_runs::TimedApplication application(argc, argv);
  qtfront::GraphicsSystem graphics;
  graphics.start(argc, argv);
  rt::startComputeThread();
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
  // One server for every case, started on first use.
  static const bench_runs::VirtualDisplay display;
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
