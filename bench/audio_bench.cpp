// The audio platform on a long source: 20 s of 44100 Hz stereo resampled to 48000 and 4096 Hz,
// written as a WAV file and read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/runtime/num_array.h"
#include "platform/signal/resample.h"

namespace {

// 20 seconds of frames at the source rate: 20 × 44100 = 882000 frames, so the stereo source holds
// 1764000 samples.
constexpr int64_t sourceRate = 44100;
constexpr int64_t sourceFrames = 20 * sourceRate;

// The source is built once, on the first call, and shared by every benchmark. The fixed seed 1
// gives the same uniform values in [-0.9, 0.9) on every run.
const rt::NumArray& stereoSource() {
  static const rt::NumArray source = [] {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> any(-0.9, 0.9);
    std::vector<double> samples(static_cast<size_t>(2 * sourceFrames));
    for (double& s : samples) s = any(random);
    return rt::NumArray::matrix(sourceFrames, 2, std::move(samples));
  }();
  return source;
}

void resampleTo(benchmark::State& state, int64_t targetRate) {
  const rt::NumArray& source = stereoSource();
  int64_t outputs = 0;
  for (auto _ : state) {
    // numel counts the outputs of both channels, so the rate counter below reports samples per
    // second over all channels.
    const rt::NumArray y = dsp::resampleRational(source, targetRate, sourceRate);
    outputs += y.numel();
    benchmark::DoNotOptimize(y.real().data());
  }
  // Only the upsampling factor p = targetRate / gcd is needed. For 48000 it is 48000 / 300 = 160;
  // for 4096 the gcd is 4, so p = 1024.
  const int64_t g = std::gcd(targetRate, sourceRate);
  const double p = static_cast<double>(targetRate / g);
  // The filter is designed again here, outside the timed loop, only to read its length.
  const double taps = static_cast<double>(dsp::resampleFilter(targetRate, sourceRate).size());
  // Each output sample is one dot product over a phase of the filter.
  state.counters["filter_taps"] = taps;
  // Each output uses one of p phases of roughly taps / p coefficients. For example, 1600 taps at p
  // = 160 gives 10.
  state.counters["madds_per_output"] = std::ceil(taps / p);
  // kIsRate divides the total by the elapsed time, so this reads as outputs per second.
  state.counters["outputs"] =
      benchmark::Counter(static_cast<double>(outputs), benchmark::Counter::kIsRate);
}

void BM_Resample44100To48000(benchmark::State& state) { resampleTo(state, 48000); }
void BM_Resample44100To4096(benchmark::State& state) { resampleTo(state, 4096); }

void BM_DesignFilter44100To4096(benchmark::State& state) {
  // Filter design alone, to show how much of the 4096 Hz resampling it accounts for.
  for (auto _ : state) benchmark::DoNotOptimize(dsp::resampleFilter(4096, 44100).data());
}

// The process id in the name keeps benchmark processes running at the same time from writing one
// file.
std::string scratchFile() {
  return (std::filesystem::temp_directory_path() /
          ("tavrin-audio-bench-" + std::to_string(getpid()) + ".wav"))
      .string();
}

void BM_WriteWave(benchmark::State& state) {
  const std::string file = scratchFile();
  for (auto _ : state) audio::writeWave(stereoSource(), sourceRate, file);
  // The file is removed after the loop, so the removal is not timed.
  std::filesystem::remove(file);
  // Two channels of two bytes per frame: 882000 × 4 = 3528000 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * sourceFrames * 2 * 2);
}

void BM_ReadWave(benchmark::State& state) {
  const std::string file = scratchFile();
  // The file is written once before the loop, so only reading is timed.
  audio::writeWave(stereoSource(), sourceRate, file);
  for (auto _ : state) {
    const audio::WaveData wave = audio::readWave(file);
    benchmark::DoNotOptimize(wave.samples.real().data());
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(state.iterations() * sourceFrames * 2 * 2);
}

}  // namespace

BENCHMARK(BM_Resample44100To48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample44100To4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFilter44100To4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWave)->Unit(benchmark::kMillisecond);
