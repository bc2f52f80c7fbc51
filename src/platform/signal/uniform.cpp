#include "platform/signal/uniform.h"

#include <random>

namespace dsp {

struct UniformSeedForTests::Generator {
  std::mt19937_64 engine;
  // The top 53 bits as a fraction: every value a multiple of 2^-53, never 1.
  double next() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
};

namespace {

using Generator = UniformSeedForTests::Generator;

Generator& processGenerator() {
  static Generator generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return Generator{std::mt19937_64(seed)};
  }();
  return generator;
}

Generator* installed = nullptr;  // a test's seeded generator, when one is installed

Generator& current() { return installed != nullptr ? *installed : processGenerator(); }

}  // namespace

double uniform01() { return current().next(); }

void fillUniform01(std::span<double> out) {
  Generator& g = current();
  for (double& v : out) v = g.next();
}

UniformSeedForTests::UniformSeedForTests(uint64_t seed)
    : generator_(std::make_unique<Generator>(Generator{std::mt19937_64(seed)})),
      previous_(installed) {
  installed = generator_.get();
}

UniformSeedForTests::~UniformSeedForTests() { installed = previous_; }

}  // namespace dsp
