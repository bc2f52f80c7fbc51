// The engine's heavy paths at 48000 Hz: one resonance pass over 10 s (the convolution should
// dominate), and whole "High" runs (plotspect 0, playing and saving off) on a 10 s user file and
// on the "Drum solo" excerpt, with the time of their stages measured on the same inputs and the
// peak memory of the process.
//
// Peak memory is per process: run one whole-run benchmark per invocation, e.g.
//   build/bench/engine_bench --benchmark_filter=WholeRun/UserFile
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/mivast1_pink2002f.h"
#include "engine/spectroplot.h"
#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "platform/signal/fft.h"
#include "platform/signal/resample.h"
#include "utilities/conv_ola2.h"

namespace {

using rt::NumArray;
constexpr double kFs = 48000;

NumArray noise(int64_t n, double scale) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> u(-scale, scale);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = u(generator);
  return NumArray::row(std::move(x));
}

std::vector<NumArray> passInputs(const NumArray& sig) {
  return {NumArray::scalar(kFs + 1),
          NumArray::scalar(500),
          NumArray::scalar(5),
          NumArray::scalar(10),
          NumArray::scalar(kFs),
          NumArray::scalar(-20),
          sig,
          NumArray::scalar(2400),
          NumArray::scalar(0),
          NumArray::scalar(0),
          NumArray::scalar(1),
          NumArray::scalar(0),
          NumArray::scalar(1),
          NumArray::text(".")};
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double peakMemoryGiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / (1024.0 * 1024.0);
}

void ResonancePass(benchmark::State& state) {
  rt::ConsoleCapture quiet;
  const NumArray sig = noise(480000, 0.2);
  for (auto _ : state)
    benchmark::DoNotOptimize(rt::callFunction("biquad_res2f", 5, passInputs(sig)));
  state.SetLabel("10 s at 48000 Hz, filter 45600 samples");
}
BENCHMARK(ResonancePass)->Unit(benchmark::kMillisecond)->MinTime(2);

// The convolution of the pass on its own, for comparison.
void ResonancePassConvolutionAlone(benchmark::State& state) {
  const NumArray sig = noise(480000, 0.2), filter = noise(45600, 0.01);
  for (auto _ : state) {
    benchmark::DoNotOptimize(utilities::conv_ola2(filter, sig, NumArray::scalar(4 * 45600)));
  }
}
BENCHMARK(ResonancePassConvolutionAlone)->Unit(benchmark::kMillisecond)->MinTime(2);

std::filesystem::path shareFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "share";
}

std::vector<NumArray> runSettings(const std::string& source, const std::string& userFile) {
  return {NumArray::scalar(20),     NumArray::scalar(2000),     NumArray::text("."),
          NumArray::scalar(0),      NumArray::scalar(kFs),      NumArray::text("Linear"),
          NumArray::scalar(0),      NumArray::row({500, 1500}), NumArray::row({5, 10}),
          NumArray::row({10, 6}),   NumArray::row({-20, -20}),  NumArray::text(source),
          NumArray::text(userFile), NumArray::text("High"),     NumArray::scalar(0),
          NumArray::scalar(0.5),    NumArray::scalar(1)};
}

// A whole run, and its stages again on the same inputs: source, passes, spectrograms; the figures
// and the rest are what remains.
void WholeRun(benchmark::State& state, const std::string& source) {
  rt::ConsoleCapture quiet;
  const std::filesystem::path share = shareFolder();
  std::filesystem::current_path(share);
  const std::string userFile =
      (std::filesystem::temp_directory_path() / "tavrin-bench-10s").string();
  if (source == "User wave file") {
    audio::writeWave(NumArray::matrix(480000, 1, noise(480000, 0.3).realData()), kFs, userFile);
  }
  const std::vector<NumArray> settings = runSettings(source, userFile);
  double total = 0, sourceTime = 0, passTime = 0, spectrogramTime = 0;
  for (auto _ : state) {
    gfx::resetModel();
    auto start = std::chrono::steady_clock::now();
    rt::callFunction("mivast1_pink2002f", 0, settings);
    total = seconds(start);

    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    const bool user = source == "User wave file";
    audio::WaveData wave =
        user ? audio::readWave(userFile) : audio::readWave("drum_solo.wav", 900159);
    // The source as the run builds it: the excerpt's kept rows, the channels mixed to one.
    const int64_t first = user ? 1 : 147000, last = user ? wave.samples.rows() : 469000;
    std::vector<double> mixed(static_cast<size_t>(last - first + 1), 0.0);
    for (int64_t c = 1; c <= wave.samples.cols(); ++c) {
      for (int64_t r = first; r <= last; ++r) mixed[r - first] += wave.samples.at(r, c) / 2;
    }
    if (user) mixed = wave.samples.realData();
    NumArray sig =
        dsp::resampleRational(NumArray::column(std::move(mixed)), static_cast<int64_t>(kFs),
                              static_cast<int64_t>(wave.rate));
    sig = NumArray::row(sig.realData());
    sourceTime = seconds(start);
    start = std::chrono::steady_clock::now();
    NumArray impresp = NumArray::undefined("impresp"), outtotal = NumArray::undefined("outtotal");
    for (int k = 1; k <= 2; ++k) {
      const auto results = rt::callFunction("biquad_res2f", 5, passInputs(sig));
      impresp.setRow(k, results[2]);
      outtotal.setRow(k, results[3]);
    }
    passTime = seconds(start);
    start = std::chrono::steady_clock::now();
    engine::spectroplot(sig, impresp, outtotal, NumArray::scalar(0), NumArray::scalar(kFs),
                        NumArray::scalar(sig.numel()), NumArray::scalar(20),
                        NumArray::scalar(2000));
    spectrogramTime = seconds(start);
    state.ResumeTiming();
  }
  state.counters["total_s"] = total;
  state.counters["source_s"] = sourceTime;
  state.counters["passes_s"] = passTime;
  state.counters["spectrograms_s"] = spectrogramTime;
  state.counters["figures_and_rest_s"] = total - sourceTime - passTime - spectrogramTime;
  state.counters["peak_GiB"] = peakMemoryGiB();
  std::filesystem::remove(userFile + ".wav");
}
BENCHMARK_CAPTURE(WholeRun, UserFile, std::string("User wave file"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WholeRun, DrumSolo, std::string("Drum solo"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The FFT work alone of the five spectrogram passes of the 10 s user-file run, with the full
// transform of every segment: 7493 + 705 + 7493 + 14993 + 3743 real transforms of 94 x 512
// points (segments of 512, 512, 512, 256 and 1024 samples; the impulse responses have 45600).
// Timed on a sample of them and scaled.
void SpectrogramPassesFftWork(benchmark::State& state) {
  constexpr int64_t n = 94 * 512, segments = 7493 + 705 + 7493 + 14993 + 3743, sample = 400;
  const NumArray wave = noise(n, 1.0);
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(n)));
  dsp::realForwardInPlace(buffer, n);  // plan made before timing
  double perTransform = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t k = 0; k < sample; ++k) {
      const std::span<double> samples = dsp::asReal(buffer);
      std::copy_n(wave.real().begin(), 512, samples.begin());
      std::fill(samples.begin() + 512, samples.begin() + n, 0.0);
      dsp::realForwardInPlace(buffer, n);
      benchmark::DoNotOptimize(buffer.data());
    }
    perTransform = seconds(start) / sample;
  }
  state.counters["fft_work_of_the_passes_s"] = perTransform * segments;
}
BENCHMARK(SpectrogramPassesFftWork)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
