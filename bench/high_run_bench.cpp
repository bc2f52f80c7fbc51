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
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_memory.h"
#include "engine/run_source.h"
#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/graphics/describe.h"
#include "platform/qt/graphics_system.h"
#include "platform/runtime/console.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/parallel.h"
#include "platform/signal/fft.h"
#include "platform/signal/resample.h"

namespace {

namespace fs = std::filesystem;
using rt::NumArray;
using Clock = std::chrono::steady_clock;

constexpr double kFileRate = 48000;

fs::path shareFolder() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "share";
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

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

// `length` seconds of the ensemble excerpt mixed to one channel, resampled to 48000 Hz and
// repeated, as a 16-bit file (made once).
fs::path musicFile(double length) {
  const fs::path file = fs::temp_directory_path() / "tavrin-bench-sources" /
                        ("music-" + std::to_string(static_cast<int>(length)) + "s.wav");
  if (fs::exists(file)) return file;
  fs::create_directories(file.parent_path());
  const audio::WaveData wave = audio::readWave((shareFolder() / "Haldor - One.wav").string());
  std::vector<double> mono(static_cast<size_t>(wave.samples.rows()));
  for (int64_t r = 1; r <= wave.samples.rows(); ++r) {
    mono[static_cast<size_t>(r - 1)] = (wave.samples.at(r, 1) + wave.samples.at(r, 2)) / 2;
  }
  const NumArray piece = dsp::resampleRational(NumArray::column(std::move(mono)),
                                               static_cast<int64_t>(kFileRate), 44100);
  const auto total = static_cast<size_t>(length * kFileRate);
  const std::span<const double> source = piece.real();
  std::vector<double> repeated(total);
  for (size_t i = 0; i < total; ++i) repeated[i] = source[i % source.size()];
  const fs::path partial = file.string() + ".partial";
  audio::writeWave(NumArray::row(std::move(repeated)), kFileRate, partial.string());
  fs::rename(partial, file);
  return file;
}

struct Case {
  const char* name;
  const char* source;  // a source label
  double fileSeconds;  // the user file's length (0: a stored excerpt)
  double rate;         // the run's sampling rate
  const char* verbosity;
  double f1;      // the upper end of the spectrogram band
  double meshes;  // the spectrogram-plot flag
};

std::vector<NumArray> runSettings(const Case& c, const std::string& userFile) {
  return {NumArray::scalar(20),     NumArray::scalar(c.f1),      NumArray::text("."),
          NumArray::scalar(0),      NumArray::scalar(c.rate),    NumArray::text("Linear"),
          NumArray::scalar(0),      NumArray::row({500, 1500}),  NumArray::row({5, 10}),
          NumArray::row({10, 6}),   NumArray::row({-20, -20}),   NumArray::text(c.source),
          NumArray::text(userFile), NumArray::text(c.verbosity), NumArray::scalar(c.meshes),
          NumArray::scalar(0.5),    NumArray::scalar(1)};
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

// The longest time between two turns of the event loop while it lives.
class LoopGaps {
 public:
  LoopGaps() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    last_ = Clock::now();
    timer_.start();
  }
  double longest() {
    turn();
    return longest_;
  }

 private:
  void turn() {
    const auto now = Clock::now();
    const double gapNow = std::chrono::duration<double>(now - last_).count();
    if (gapNow > 0.03 && std::getenv("HIGH_RUN_GAPS") != nullptr) {
      // Where the run stands when the loop turns again, and the figure it selected last.
      const rt::Frame* at = rt::Frame::innermost();
      const std::vector<double> figures = gfx::selectionLog();
      std::fprintf(stderr, "gap of %.0f ms before %s line %d, after figure %g\n", gapNow * 1000,
                   at != nullptr ? std::string(at->function()).c_str() : "-",
                   at != nullptr ? at->line() : 0, figures.empty() ? 0.0 : figures.back());
    }
    longest_ = std::max(longest_, gapNow);
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
};

Report runCase(const Case& c, const fs::path& userFile, int threads) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  rt::ConsoleCapture quiet;
  if (threads > 0) rt::setWorkerThreads(threads);
  char name[] = "high_run_bench";
  char* argv[] = {name, nullptr};
  qtfront::GraphicsSystem graphics;
  graphics.start(1, argv);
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
    int channel[2];
    if (pipe(channel) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      Report mine;
      try {
        mine = runCase(c, userFile, threads);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
      }
      const ssize_t written = write(channel[1], &mine, sizeof mine);
      _exit(written == sizeof mine ? 0 : 1);
    }
    close(channel[1]);
    const ssize_t got = read(channel[0], &report, sizeof report);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof report || !report.ok) {
      state.SkipWithError("the run failed");
      return;
    }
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

// Each case on all cores (threads:0); the excerpt also on one (threads:1).
const bool kRegistered = [] {
  static const Case cases[] = {
      // What a user tries first: the longest stored excerpt, the whole band, 3-D views.
      {"HaldorOne/High/band20k/3D", "Haldor - One", 0, 48000, "High", 20000, 1},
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
