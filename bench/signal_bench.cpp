// The heavy paths of the signal utilities at 48000 Hz, each beside the transform work it cannot
// avoid, measured in the same run:
//   spectrogram of 10 s (segsize 512, nlap 8, ntrans 94, both images) vs as many real FFTs of
//     94 x 512 points; peak memory relative to the two result images;
//   conv_ola2 with a 45600-sample filter over 10 s vs its transforms alone;
//   pink of 479999 samples (one inverse transform of 10 Fs - 1 points).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/num_array.h"
#include "platform/signal/fft.h"
#include "platform/signal/uniform.h"
#include "utilities/conv_ola2.h"
#include "utilities/pink.h"
#include "utilities/spectrogram.h"

namespace {

constexpr int kFs = 48000;
constexpr int kSamples = 10 * kFs;
constexpr int kSegsize = 512, kNlap = 8, kNtrans = 94;
constexpr int kFilter = 45600;

std::vector<double> noise(size_t n, uint64_t seed) {
  dsp::UniformSeedForTests generator(seed);
  std::vector<double> x(n);
  dsp::fillUniform01(x);
  for (double& v : x) v = 2 * v - 1;
  return x;
}

// A decaying resonance, like the model's impulse responses.
std::vector<double> resonance(size_t n) {
  std::vector<double> h(n);
  for (size_t i = 0; i < n; ++i) h[i] = std::exp(-3.0 * i / n) * std::sin(0.0654 * i);
  return h;
}

// Resident memory in bytes from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
double statusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kib = 0;
  std::string unit;
  while (status >> name) {
    if (name == key + ":") {
      status >> kib >> unit;
      return kib * 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_Spectrogram(benchmark::State& state) {
  const rt::NumArray wave = rt::NumArray::row(noise(kSamples, 1));
  const rt::NumArray segsize = rt::NumArray::scalar(kSegsize), nlap = rt::NumArray::scalar(kNlap),
                     ntrans = rt::NumArray::scalar(kNtrans);
  {  // plans made before timing
    rt::NumArray raw;
    utilities::spectrogram(2, &raw, rt::NumArray::row(noise(4096, 2)), segsize, nlap, ntrans);
  }
  double peakRatio = 0;
  int64_t columns = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = statusBytes("VmRSS");
    rt::NumArray raw;
    rt::NumArray array = utilities::spectrogram(2, &raw, wave, segsize, nlap, ntrans);
    const double images = 2.0 * 8.0 * static_cast<double>(array.numel());
    peakRatio = (statusBytes("VmHWM") - before) / images;
    columns = array.cols();
    benchmark::DoNotOptimize(array);
    benchmark::DoNotOptimize(raw);
  }
  state.counters["segments"] = static_cast<double>(columns);
  state.counters["peak_memory_over_images_pct"] = 100 * peakRatio;
}
BENCHMARK(BM_Spectrogram)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// As many real transforms of 94 x 512 points as the spectrogram has segments, each of a windowed
// segment followed by zeros.
void BM_SpectrogramFftWork(benchmark::State& state) {
  const std::vector<double> wave = noise(kSamples, 1);
  const int64_t n = int64_t{kNtrans} * kSegsize, hop = kSegsize / kNlap;
  const int64_t segments = kSamples / hop - kNlap + 1;
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(n)));
  dsp::realForwardInPlace(buffer, n);  // plan made before timing
  for (auto _ : state) {
    for (int64_t k = 0; k < segments; ++k) {
      const std::span<double> samples = dsp::asReal(buffer);
      std::copy_n(wave.begin() + k * hop, kSegsize, samples.begin());
      std::fill(samples.begin() + kSegsize, samples.end(), 0.0);
      dsp::realForwardInPlace(buffer, n);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_SpectrogramFftWork)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ConvOla2(benchmark::State& state) {
  const rt::NumArray h = rt::NumArray::row(resonance(kFilter));
  const rt::NumArray x = rt::NumArray::row(noise(kSamples, 3));
  const rt::NumArray L = rt::NumArray::scalar(4.0 * kFilter);
  utilities::conv_ola2(h, x, L);  // plans made before timing
  for (auto _ : state) benchmark::DoNotOptimize(utilities::conv_ola2(h, x, L));
}
BENCHMARK(BM_ConvOla2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transforms conv_ola2 cannot avoid: the filter's spectrum once, and per block of 4 x 45600
// samples one forward and one inverse transform of the power of two not below L + M.
void BM_ConvOla2FftWork(benchmark::State& state) {
  const int64_t block = 4 * kFilter;
  const int64_t blocks = (kSamples + block - 1) / block;
  const int64_t n = dsp::nextPowerOfTwo(block + kFilter - 1);
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(n)));
  dsp::realForwardInPlace(buffer, n);
  dsp::realInverseUnscaledInPlace(buffer, n);
  for (auto _ : state) {
    dsp::realForwardInPlace(buffer, n);  // the filter
    for (int64_t k = 0; k < blocks; ++k) {
      dsp::realForwardInPlace(buffer, n);
      dsp::realInverseUnscaledInPlace(buffer, n);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["points"] = static_cast<double>(n);
}
BENCHMARK(BM_ConvOla2FftWork)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pink(benchmark::State& state) {
  const rt::NumArray length = rt::NumArray::scalar(10 * kFs - 1), fs = rt::NumArray::scalar(kFs);
  utilities::pink(rt::NumArray::scalar(1), fs);  // plan made before timing
  for (auto _ : state) benchmark::DoNotOptimize(utilities::pink(length, fs));
}
BENCHMARK(BM_Pink)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one inverse transform of 10 Fs - 1 points that pink cannot avoid.
void BM_PinkFftWork(benchmark::State& state) {
  const int64_t n = 10 * kFs - 1;
  std::vector<dsp::Complex> buffer(static_cast<size_t>(dsp::halfSpectrumSize(n)));
  dsp::realInverseUnscaledInPlace(buffer, n);
  for (auto _ : state) {
    dsp::realInverseUnscaledInPlace(buffer, n);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_PinkFftWork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
