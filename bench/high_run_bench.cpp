// Whole "High" runs at 48000 Hz on music, 3-D views on, called by name as the run handler calls
// the engine: a 5 s and a 10 s mono user file (cut from the "Haldor - One" excerpt) and the
// longest stored excerpt, "Haldor - One" itself.
//
// Each case runs in a child process of its own, so that the peak memory reported is that run's.
// Beside the run's time the child measures, in the same process, the one-thread work of plain
// full-length FFTW transforms for every segment of the four long spectrogram passes (the source
// and the output at segments of 512, 512, 256 and 1024 samples, each segment zero-padded to
// 94 x 512 points): the run's time is reported as a multiple of that work, and its peak memory
// as a multiple of the largest pass's image (24064 rows by the columns of the 256-sample pass)
// in double precision.
//
//   build/bench/high_run_bench                                  every case, all cores and one
//   build/bench/high_run_bench --benchmark_filter=threads:0     on all cores only
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/parallel.h"
#include "platform/signal/fft.h"
#include "platform/signal/resample.h"

namespace {

namespace fs = std::filesystem;
using rt::NumArray;
using Clock = std::chrono::steady_clock;

constexpr double kFs = 48000;
constexpr int64_t kTransform = 94 * 512;  // every pass's transform length at 48000 Hz

fs::path shareFolder() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "share";
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// `length` seconds of the ensemble excerpt mixed to one channel and resampled to 48000 Hz, as a
// 16-bit file.
void writeMonoCut(const fs::path& file, double length) {
  const audio::WaveData wave = audio::readWave((shareFolder() / "Haldor - One.wav").string(),
                                               static_cast<int64_t>(length * 44100));
  std::vector<double> mono(static_cast<size_t>(wave.samples.rows()));
  for (int64_t r = 1; r <= wave.samples.rows(); ++r) {
    mono[r - 1] = (wave.samples.at(r, 1) + wave.samples.at(r, 2)) / 2;
  }
  const NumArray resampled =
      dsp::resampleRational(NumArray::column(std::move(mono)), static_cast<int64_t>(kFs), 44100);
  audio::writeWave(resampled, kFs, file.string());
}

std::vector<NumArray> runSettings(const std::string& source, const std::string& userFile) {
  return {NumArray::scalar(20),     NumArray::scalar(2000),     NumArray::text("."),
          NumArray::scalar(0),      NumArray::scalar(kFs),      NumArray::text("Linear"),
          NumArray::scalar(0),      NumArray::row({500, 1500}), NumArray::row({5, 10}),
          NumArray::row({10, 6}),   NumArray::row({-20, -20}),  NumArray::text(source),
          NumArray::text(userFile), NumArray::text("High"),     NumArray::scalar(1),
          NumArray::scalar(0.5),    NumArray::scalar(1)};
}

// Columns of a pass over `length` samples with segments of `segment` samples.
int64_t columns(int64_t length, int64_t segment) { return length / (segment / 8) - 8 + 1; }

// Seconds of one plain full-length real transform of a zero-padded 512-sample segment on one
// thread: the median of several batches, after the plan is made.
double fullTransformSeconds() {
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(kTransform)));
  const auto fill = [&] {
    const std::span<double> samples = dsp::asReal(buffer);
    for (int64_t j = 0; j < 512; ++j) samples[j] = std::sin(0.01 * static_cast<double>(j));
    std::fill(samples.begin() + 512, samples.begin() + kTransform, 0.0);
  };
  fill();
  dsp::realForwardInPlace(buffer, kTransform);
  std::vector<double> batches;
  for (int batch = 0; batch < 7; ++batch) {
    const auto start = Clock::now();
    for (int k = 0; k < 40; ++k) {
      fill();
      dsp::realForwardInPlace(buffer, kTransform);
      benchmark::DoNotOptimize(buffer.data());
    }
    batches.push_back(seconds(start) / 40);
  }
  std::nth_element(batches.begin(), batches.begin() + 3, batches.end());
  return batches[3];
}

struct Report {
  double run = 0, fftWork = 0, peakBytes = 0, imageBytes = 0;
  bool ok = false;
};

Report runCase(const std::string& source, double userSeconds, int threads) {
  rt::ConsoleCapture quiet;
  if (threads > 0) rt::setWorkerThreads(threads);
  const fs::path scratch =
      fs::temp_directory_path() / ("tavrin-high-run-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const fs::path userFile = scratch / "cut.wav";
  // The source's length: the cut as written, or the excerpt's 825000 frames at 44100 Hz
  // resampled to 48000 Hz (by 160/147, rounded up).
  int64_t lensig = (825000 * 160 + 146) / 147;
  if (userSeconds > 0) {
    writeMonoCut(userFile, userSeconds);
    lensig = audio::readWave(userFile.string()).samples.rows();
  }
  fs::current_path(shareFolder());

  Report report;
  const auto start = Clock::now();
  rt::callFunction("mivast1_pink2002f", 0, runSettings(source, userFile.string()));
  report.run = seconds(start);

  const int64_t segments = 2 * columns(lensig, 512) + columns(lensig, 256) + columns(lensig, 1024);
  report.fftWork = fullTransformSeconds() * static_cast<double>(segments);
  report.imageBytes = static_cast<double>(kTransform / 2) *
                      static_cast<double>(columns(lensig, 256)) * sizeof(double);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  report.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  report.ok = true;
  fs::remove_all(scratch);
  return report;
}

void HighRun(benchmark::State& state, const std::string& source, double userSeconds) {
  const int threads = static_cast<int>(state.range(0));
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
        mine = runCase(source, userSeconds, threads);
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
  state.counters["run_s"] = report.run;
  state.counters["fft_work_s"] = report.fftWork;
  state.counters["run_over_fft_work"] = report.run / report.fftWork;
  state.counters["peak_GiB"] = report.peakBytes / (1 << 30);
  state.counters["image_GiB"] = report.imageBytes / (1 << 30);
  state.counters["peak_over_image"] = report.peakBytes / report.imageBytes;
}

// Each case on all cores (threads:0) and on one (threads:1).
const bool kRegistered = [] {
  const struct {
    const char* name;
    const char* source;
    double userSeconds;
  } cases[] = {{"MonoFile5s", "User wave file", 5.0},
               {"MonoFile10s", "User wave file", 10.0},
               {"HaldorOne", "Haldor - One", 0.0}};
  for (const auto& c : cases) {
    benchmark::RegisterBenchmark((std::string("HighRun/") + c.name).c_str(), HighRun, c.source,
                                 c.userSeconds)
        ->ArgName("threads")
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
