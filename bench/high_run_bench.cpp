// Whole runs on music, called by name as the run handler calls the engine, each in a child process
// of its own with the Qt front end drawing every figure on the offscreen platform: what is
// measured is what a user waits through.
//
// Per case:
//   run_s               the run's time
//   gap_ms              the longest interval between two turns of the event loop during the run
//                       (a timer due every millisecond: while the program thread computes without
//                       turning the loop, no window repaints)
//   peak_MiB            the process's peak resident memory, and peak_MiB_per_source_s per second of
//                       the source; goal_MiB is 8 MiB per source second plus 400 MiB
//   estimate_MiB        what the run estimated its peak to be before any work (the resident memory
//                       before the run plus the run's own estimate), and estimate_over_peak
//   run_over_fft_work   ("High" only) the run's time over the one-thread work of plain full-length
//                       FFTW transforms for every segment of the four long spectrogram passes,
//                       measured in the same process
//
// The user files are music-like (the ensemble excerpt, mixed to one channel, repeated) at
// 48000 Hz, made once in the temporary folder.
//
//   build/bench/high_run_bench                                  every case
//   build/bench/high_run_bench --benchmark_filter='File60s'     the cases of the 60 s file
//   HIGH_RUN_GAPS=1 build/bench/high_run_bench ...              also prints every gap over 30 ms
//                                                               with the step after it
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_memory.h"
#include "engine/run_source.h"
#include "platform/qt/graphics_system.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/parallel.h"
#include "platform/runtime/thread_limits.h"
#include "platform/signal/fft.h"
#include "run_cases.h"

namespace {

namespace fs = std::filesystem;
using bench_runs::Case;
using bench_runs::Clock;
using bench_runs::LoopGaps;
using bench_runs::musicFile;
using bench_runs::runSettings;
using bench_runs::seconds;
using bench_runs::shareFolder;
using rt::NumArray;

double residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kib = 0;
  std::string unit;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kib >> unit) return kib * 1024;
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// Columns of a pass over `length` samples with segments of `segment` samples.
int64_t columns(int64_t length, int64_t segment) { return length / (segment / 8) - 8 + 1; }

// Seconds of one plain full-length real transform of a zero-padded 512-sample segment of the
// run's transform length on one thread: the median of several batches, after the plan is made.
double fullTransformSeconds(int64_t transform) {
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(transform)));
  const auto fill = [&] {
    const std::span<double> samples = dsp::asReal(buffer);
    for (int64_t j = 0; j < 512; ++j) samples[j] = std::sin(0.01 * static_cast<double>(j));
    std::fill(samples.begin() + 512, samples.begin() + transform, 0.0);
  };
  fill();
  dsp::realForwardInPlace(buffer, transform);
  std::vector<double> batches;
  for (int batch = 0; batch < 7; ++batch) {
    const auto start = Clock::now();
    for (int k = 0; k < 40; ++k) {
      fill();
      dsp::realForwardInPlace(buffer, transform);
      benchmark::DoNotOptimize(buffer.data());
    }
    batches.push_back(seconds(start) / 40);
  }
  std::nth_element(batches.begin(), batches.begin() + 3, batches.end());
  return batches[3];
}

struct Report {
  double run = 0, gap = 0, fftWork = 0, peakBytes = 0, estimateBytes = 0, sourceSeconds = 0;
  bool ok = false;
};

Report runCase(const Case& c, const fs::path& userFile, int threads) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // As the program starts: the threads bounded before any starts, the compute thread with its
  // workers started before the run is planned.
  rt::limitThreadReservations();
  rt::ConsoleCapture quiet;
  if (threads > 0) rt::setWorkerThreads(threads);
  char name[] = "high_run_bench";
  char* argv[] = {name, nullptr};
  qtfront::GraphicsSystem graphics;
  graphics.start(1, argv);
  rt::startComputeThread();
  QCoreApplication::processEvents();

  const std::vector<NumArray> settings = runSettings(c, userFile.string());
  fs::current_path(shareFolder());
  Report report;
  const std::optional<engine::RunShape> shape = engine::plannedRunShape(settings);
  if (!shape) throw std::runtime_error("the run's memory cannot be planned");
  report.estimateBytes = residentBytes() + engine::runPeakBytes(*shape);
  const auto start = Clock::now();
  {
    LoopGaps gaps;
    rt::callFunction("mivast1_pink2002f", 0, settings);
    report.gap = gaps.longest();
  }
  report.run = seconds(start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  report.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;

  const int64_t lensig = shape->lensig;
  report.sourceSeconds = static_cast<double>(lensig) / c.rate;
  if (std::string_view(c.verbosity) == "High") {
    const int64_t segments =
        2 * columns(lensig, 512) + columns(lensig, 256) + columns(lensig, 1024);
    const auto transform = static_cast<int64_t>(std::round(c.rate / 512) * 512);
    report.fftWork = fullTransformSeconds(transform) * static_cast<double>(segments);
  }
  graphics.stop();
  report.ok = true;
  return report;
}

void HighRun(benchmark::State& state, const Case& c) {
  const int threads = static_cast<int>(state.range(0));
  const fs::path userFile = c.fileSeconds > 0 ? musicFile(c.fileSeconds) : fs::path();
  Report report;
  for (auto _ : state) {
    const std::optional<Report> got =
        bench_runs::inChildProcess<Report>([&] { return runCase(c, userFile, threads); });
    if (!got || !got->ok) {
      state.SkipWithError("the run failed");
      return;
    }
    report = *got;
    state.SetIterationTime(report.run);
  }
  constexpr double kMiB = 1 << 20;
  state.counters["run_s"] = report.run;
  state.counters["gap_ms"] = report.gap * 1000;
  state.counters["peak_MiB"] = report.peakBytes / kMiB;
  state.counters["peak_MiB_per_source_s"] = report.peakBytes / kMiB / report.sourceSeconds;
  state.counters["goal_MiB"] = 8 * report.sourceSeconds + 400;
  state.counters["estimate_MiB"] = report.estimateBytes / kMiB;
  state.counters["estimate_over_peak"] = report.estimateBytes / report.peakBytes;
  if (report.fftWork > 0) state.counters["run_over_fft_work"] = report.run / report.fftWork;
}

// Each case on all cores (threads:0); the excerpt and the bursts also on one (threads:1).
const bool kRegistered = [] {
  static const Case cases[] = {
      // What a user tries first: the longest stored excerpt, the whole band, 3-D views.
      {"HaldorOne/High/band20k/3D", "Haldor - One", 0, 48000, "High", 20000, 1},
      // The panel's own source at a rate the panel offers.
      {"PinkBursts/High/44100", "Pink noise bursts", 0, 44100, "High", 2000, 0},
      {"File60s/High/band20k/3D", "User wave file", 60, 48000, "High", 20000, 1},
      // Memory against the source's length, and the estimate beside the peak.
      {"File10s/High/3D", "User wave file", 10, 48000, "High", 2000, 1},
      {"File10s/High/2D", "User wave file", 10, 48000, "High", 2000, 0},
      {"File10s/Low", "User wave file", 10, 48000, "Low", 2000, 0},
      {"File10s/High/3D/44100", "User wave file", 10, 44100, "High", 2000, 1},
      {"File10s/Low/44100", "User wave file", 10, 44100, "Low", 2000, 0},
      {"File60s/High/3D", "User wave file", 60, 48000, "High", 2000, 1},
      {"File60s/High/2D", "User wave file", 60, 48000, "High", 2000, 0},
      {"File60s/Low", "User wave file", 60, 48000, "Low", 2000, 0},
      {"File60s/High/3D/44100", "User wave file", 60, 44100, "High", 2000, 1},
      {"File60s/Low/44100", "User wave file", 60, 44100, "Low", 2000, 0},
      {"File600s/High/3D", "User wave file", 600, 48000, "High", 2000, 1},
      {"File600s/High/2D", "User wave file", 600, 48000, "High", 2000, 0},
      {"File600s/Low", "User wave file", 600, 48000, "Low", 2000, 0},
      {"File600s/High/3D/44100", "User wave file", 600, 44100, "High", 2000, 1},
      {"File600s/Low/44100", "User wave file", 600, 44100, "Low", 2000, 0},
  };
  for (const Case& c : cases) {
    auto* bench =
        benchmark::RegisterBenchmark((std::string("HighRun/") + c.name).c_str(), HighRun, c)
            ->ArgName("threads")
            ->Arg(0);
    if (c.fileSeconds == 0) bench->Arg(1);
    bench->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
  }
  return true;
}();

}  // namespace
