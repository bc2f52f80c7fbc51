// The runs the sweep test leaves out: each stored excerpt at 32768, 44100 and 48000 Hz with
// verbosity "High", mesh figures off and on, saving into a scratch folder and playing into a
// capture, as the sweep runs them. Each run must complete with its four files; the benchmark
// reports its time and the process's peak memory so far.
//
// Peak memory is per process: for one combination's own peak, run it alone, e.g.
//   build/bench/sweep_bench --benchmark_filter='HeavyRun/Haldor - One/48000/plotspect:1'
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"

namespace {

namespace fs = std::filesystem;
using rt::NumArray;

double peakMemoryGiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / (1024.0 * 1024.0);
}

// The settings of the sweep test at `Fs`, saving into `out`.
std::vector<NumArray> settings(const std::string& source, double Fs, double plotspect,
                               const fs::path& out) {
  return {NumArray::scalar(20),    NumArray::scalar(2000),     NumArray::text(out.string()),
          NumArray::scalar(1),     NumArray::scalar(Fs),       NumArray::text("Linear"),
          NumArray::scalar(1),     NumArray::row({500, 1500}), NumArray::row({5, 10}),
          NumArray::row({10, -6}), NumArray::row({-20, -10}),  NumArray::text(source),
          NumArray::text(""),      NumArray::text("High"),     NumArray::scalar(plotspect),
          NumArray::scalar(0.05),  NumArray::scalar(1)};
}

void HeavyRun(benchmark::State& state, const std::string& source, double Fs, double plotspect) {
  rt::ConsoleCapture quiet;
  // The excerpts are read by relative name from the build's share folder.
  fs::current_path(fs::canonical("/proc/self/exe").parent_path().parent_path() / "share");
  const fs::path out =
      fs::temp_directory_path() / ("tavrin-sweep-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    gfx::resetModel();
    fs::remove_all(out);
    fs::create_directories(out);
    audio::SoundCapture sound;
    state.ResumeTiming();
    try {
      rt::callFunction("mivast1_pink2002f", 0, settings(source, Fs, plotspect, out));
    } catch (const rt::Error& error) {
      state.SkipWithError((error.message() + " (" + error.trace() + ")").c_str());
      break;
    }
    state.PauseTiming();
    for (const char* file : {"input.wav", "res1_and_2_out.wav", "res1out.wav", "res2out.wav"}) {
      if (!fs::exists(out / file)) state.SkipWithError((std::string(file) + " missing").c_str());
    }
    state.ResumeTiming();
  }
  state.counters["peak_GiB"] = peakMemoryGiB();
  fs::remove_all(out);
}

const bool registered = [] {
  for (const char* source : {"Drum solo", "Bass solo", "Haldor - One", "Oskar Vennel"}) {
    for (double Fs : {32768.0, 44100.0, 48000.0}) {
      for (double plotspect : {0.0, 1.0}) {
        const std::string name = std::string("HeavyRun/") + source + "/" +
                                 std::to_string(static_cast<int>(Fs)) +
                                 "/plotspect:" + std::to_string(static_cast<int>(plotspect));
        benchmark::RegisterBenchmark(name.c_str(), HeavyRun, std::string(source), Fs, plotspect)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
      }
    }
  }
  return true;
}();

}  // namespace
