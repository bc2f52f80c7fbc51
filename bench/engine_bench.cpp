// A resonance pass at 48000 Hz over 10 s (the convolution should dominate), and that convolution
// alone. Whole "High" runs are measured by high_run_bench.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"
#include "utilities/conv_ola2.h"

namespace {

using rt::NumArray;
// The sample rate of the pass; the noise below is 480000 samples, which is 10 s at this rate.
constexpr double kFs = 48000;

NumArray noise(int64_t n, double scale) {
  // The fixed seed 7 makes the signal and the filter the same on every run, uniform in [-scale,
  // scale).
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> u(-scale, scale);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = u(generator);
  return NumArray::row(std::move(x));
}

std::vector<NumArray> passInputs(const NumArray& sig) {
  // The inputs are positional and go to biquad_res2f in this order.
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

void ResonancePass(benchmark::State& state) {
  // Console output of the pass goes into the capture for the benchmark's lifetime rather than to
  // the terminal.
  rt::ConsoleCapture quiet;
  const NumArray sig = noise(480000, 0.2);
  for (auto _ : state)
    benchmark::DoNotOptimize(rt::callFunction("biquad_res2f", 5, passInputs(sig)));
  state.SetLabel("10 s at 48000 Hz, filter 45600 samples");
}
// MinTime(2) keeps iterating for at least 2 s, so the few slow iterations are averaged.
BENCHMARK(ResonancePass)->Unit(benchmark::kMillisecond)->MinTime(2);

// The convolution of the pass on its own, for comparison.
void ResonancePassConvolutionAlone(benchmark::State& state) {
  // The filter length of 45600 matches the label of the pass above, for comparison.
  const NumArray sig = noise(480000, 0.2), filter = noise(45600, 0.01);
  for (auto _ : state) {
    // The third argument is 4 × 45600 = 182400.
    benchmark::DoNotOptimize(utilities::conv_ola2(filter, sig, NumArray::scalar(4 * 45600)));
  }
}
BENCHMARK(ResonancePassConvolutionAlone)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
