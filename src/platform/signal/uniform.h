// Uniform random numbers in [0, 1).
//
// One generator serves the whole process. It is seeded once from the operating system on first
// use and never reset, so every call draws new numbers. Tests that need repeatable draws install
// a seeded generator for a scope with UniformSeedForTests. Draw on the program thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace dsp {

// The next number of the current generator.
double uniform01();
// Fills `out` in element order.
void fillUniform01(std::span<double> out);

// While it lives, draws come from a generator seeded with `seed`; the process generator resumes
// afterwards where it stood.
class UniformSeedForTests {
 public:
  explicit UniformSeedForTests(uint64_t seed);
  ~UniformSeedForTests();
  UniformSeedForTests(const UniformSeedForTests&) = delete;
  UniformSeedForTests& operator=(const UniformSeedForTests&) = delete;

  struct Generator;

 private:
  std::unique_ptr<Generator> generator_;
  Generator* previous_;
};

}  // namespace dsp
