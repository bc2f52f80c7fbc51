#include "platform/signal/fft.h"

#include <fftw3.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/error.h"

namespace dsp {
namespace {

enum class Shape {
  RealForward,
  RealInverse,
  ComplexForward,
  ComplexForwardOutOfPlace,
  ComplexInverse
};

// A plan is tied to its shape and to the alignment class of the buffer it runs on (FFTW may pick
// SIMD code that relies on it); all our transforms run in place.
struct PlanKey {
  Shape shape;
  int64_t n;
  int64_t howmany;
  int alignment;
  bool operator<(const PlanKey& o) const {
    return std::tie(shape, n, howmany, alignment) < std::tie(o.shape, o.n, o.howmany, o.alignment);
  }
};

// Large odd transforms allocate scratch on every run; with glibc's default (sliding) thresholds
// each such block is mapped and unmapped again. Fixed, higher thresholds keep it on the heap.
void keepTransformScratchOnTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

// A plan shared by the cache and by the transforms running it; destroyed under the planner's
// lock when the last of them lets go.
using Plan = std::shared_ptr<fftw_plan_s>;

class PlanCache {
 public:
  PlanCache() { keepTransformScratchOnTheHeap(); }
  PlanCache(const PlanCache&) = delete;
  PlanCache& operator=(const PlanCache&) = delete;

  // The plan for `key`, made on first use. FFTW's planner is not thread-safe: every planner call
  // happens under this lock. FFTW_ESTIMATE never touches the buffers, so planning on the caller's
  // buffers is safe; `output` is the second buffer of an out-of-place transform.
  Plan get(const PlanKey& key, Complex* buffer, Complex* output = nullptr) {
    std::vector<Plan> dropped;  // let go of after the lock: their deleter takes it
    const std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = plans_.find(key); it != plans_.end()) return it->second;
    if (key.n > INT_MAX || key.howmany > INT_MAX) {
      throw rt::Error("A transform of " + std::to_string(key.n) + " points is too long.",
                      rt::ErrorKind::OutOfMemory);
    }
    Plan plan(make(key, buffer, output), [this](fftw_plan p) {
      const std::lock_guard<std::mutex> destroying(mutex_);
      fftw_destroy_plan(p);
    });
    if (key.n * key.howmany >= kLongTransform) {
      long_.push_back(key);
      while (long_.size() > kLongPlansKept) {
        dropped.push_back(std::move(plans_[long_.front()]));
        plans_.erase(long_.front());
        long_.pop_front();
      }
    }
    plans_.emplace(key, plan);
    return plan;
  }

  void releaseLong() {
    std::vector<Plan> dropped;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const PlanKey& key : long_) {
      dropped.push_back(std::move(plans_[key]));
      plans_.erase(key);
    }
    long_.clear();
  }

 private:
  // Of the plans of long transforms, this many are kept: a run transforms signals of two long
  // lengths (the source padded by an impulse response, and the convolutions).
  static constexpr size_t kLongPlansKept = 2;

  static fftw_plan make(const PlanKey& key, Complex* buffer, Complex* output) {
    const int n = static_cast<int>(key.n);
    auto* c = reinterpret_cast<fftw_complex*>(buffer);
    auto* r = reinterpret_cast<double*>(buffer);
    fftw_plan plan = nullptr;
    switch (key.shape) {
      case Shape::RealForward:
        plan = fftw_plan_dft_r2c_1d(n, r, c, FFTW_ESTIMATE);
        break;
      case Shape::RealInverse:
        plan = fftw_plan_dft_c2r_1d(n, c, r, FFTW_ESTIMATE);
        break;
      case Shape::ComplexForward: {
        const int howmany = static_cast<int>(key.howmany);
        plan = fftw_plan_many_dft(1, &n, howmany, c, nullptr, 1, n, c, nullptr, 1, n, FFTW_FORWARD,
                                  FFTW_ESTIMATE);
        break;
      }
      case Shape::ComplexForwardOutOfPlace: {
        const int howmany = static_cast<int>(key.howmany);
        plan = fftw_plan_many_dft(1, &n, howmany, c, nullptr, 1, n,
                                  reinterpret_cast<fftw_complex*>(output), nullptr, 1, n,
                                  FFTW_FORWARD, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        break;
      }
      case Shape::ComplexInverse:
        plan = fftw_plan_dft_1d(n, c, c, FFTW_BACKWARD, FFTW_ESTIMATE);
        break;
    }
    if (plan == nullptr) {
      throw rt::Error("No transform plan for " + std::to_string(key.n) + " points.",
                      rt::ErrorKind::OutOfMemory);
    }
    return plan;
  }

  std::mutex mutex_;
  std::map<PlanKey, Plan> plans_;
  std::deque<PlanKey> long_;  // the kept plans of long transforms, oldest first
};

PlanCache& planCache() {
  static PlanCache cache;
  return cache;
}

Plan planFor(Shape shape, int64_t n, int64_t howmany, Complex* buffer) {
  const int alignment = fftw_alignment_of(reinterpret_cast<double*>(buffer));
  return planCache().get({shape, n, howmany, alignment}, buffer);
}

void requireSize(std::span<Complex> data, int64_t expected) {
  if (static_cast<int64_t>(data.size()) != expected) {
    throw std::invalid_argument("transform buffer of " + std::to_string(data.size()) +
                                " values where " + std::to_string(expected) + " are needed");
  }
}

void requireLength(int64_t n) {
  if (n < 0) throw std::invalid_argument("negative transform length");
}

// A zeroed vector; an allocation the machine cannot give becomes the run-time's error.
template <typename T>
std::vector<T> zeroed(int64_t count) {
  try {
    return std::vector<T>(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    rt::throwOutOfMemory("a transform buffer", static_cast<double>(count) * sizeof(T));
  } catch (const std::length_error&) {
    rt::throwOutOfMemory("a transform buffer", static_cast<double>(count) * sizeof(T));
  }
}

template <typename T>
void copyExtendedOrCut(std::span<const T> from, T* to, int64_t n) {
  const auto count = std::min<int64_t>(n, static_cast<int64_t>(from.size()));
  std::copy_n(from.begin(), count, to);
}

}  // namespace

void releaseLongTransformPlans() { planCache().releaseLong(); }

TransformMemory transformMemory(int64_t n) {
  // The largest prime factor, by trial division (n is at most a few hundred million).
  int64_t p = 1, rest = std::max<int64_t>(n, 1);
  for (int64_t d = 2; d * d <= rest; ++d) {
    while (rest % d == 0) {
      p = d;
      rest /= d;
    }
  }
  p = std::max(p, rest);
  // Small factors are done by the library's fixed kernels, without power-of-two buffers.
  constexpr int64_t kSmallFactor = int64_t{1} << 16;
  const double points = p > kSmallFactor ? static_cast<double>(nextPowerOfTwo(2 * p - 1)) : 0.0;
  const double data = static_cast<double>(n) * sizeof(Complex);
  const double buffers = points * sizeof(Complex);
  return {data + buffers, data + 0.65 * buffers, buffers > data};
}

int64_t nextPowerOfTwo(int64_t n) {
  int64_t p = 1;
  while (p < n) p *= 2;
  return p;
}

void realForwardInPlace(std::span<Complex> data, int64_t n) {
  requireLength(n);
  if (n == 0) return;
  requireSize(data, halfSpectrumSize(n));
  const Plan plan = planFor(Shape::RealForward, n, 1, data.data());
  auto* p = data.data();
  fftw_execute_dft_r2c(plan.get(), reinterpret_cast<double*>(p),
                       reinterpret_cast<fftw_complex*>(p));
}

void realInverseUnscaledInPlace(std::span<Complex> data, int64_t n) {
  requireLength(n);
  if (n == 0) return;
  requireSize(data, halfSpectrumSize(n));
  const Plan plan = planFor(Shape::RealInverse, n, 1, data.data());
  auto* p = data.data();
  fftw_execute_dft_c2r(plan.get(), reinterpret_cast<fftw_complex*>(p),
                       reinterpret_cast<double*>(p));
}

void complexForwardInPlace(std::span<Complex> data, int64_t n, int64_t howmany) {
  requireLength(n);
  if (n == 0 || howmany <= 0) return;
  requireSize(data, n * howmany);
  const Plan plan = planFor(Shape::ComplexForward, n, howmany, data.data());
  auto* p = reinterpret_cast<fftw_complex*>(data.data());
  fftw_execute_dft(plan.get(), p, p);
}

void complexForward(std::span<const Complex> in, std::span<Complex> out, int64_t n,
                    int64_t howmany) {
  requireLength(n);
  if (n == 0 || howmany <= 0) return;
  requireSize(out, n * howmany);
  if (static_cast<int64_t>(in.size()) != n * howmany) {
    throw std::invalid_argument("transform input of the wrong size");
  }
  // A plan holds for buffers of the alignment classes it was made for, input and output.
  auto* input = const_cast<Complex*>(in.data());  // FFTW_PRESERVE_INPUT: only read
  const int alignment = fftw_alignment_of(reinterpret_cast<double*>(input)) * 64 +
                        fftw_alignment_of(reinterpret_cast<double*>(out.data()));
  const Plan plan =
      planCache().get({Shape::ComplexForwardOutOfPlace, n, howmany, alignment}, input, out.data());
  fftw_execute_dft(plan.get(), reinterpret_cast<fftw_complex*>(input),
                   reinterpret_cast<fftw_complex*>(out.data()));
}

void complexInverseUnscaledInPlace(std::span<Complex> data, int64_t n) {
  requireLength(n);
  if (n == 0) return;
  requireSize(data, n);
  const Plan plan = planFor(Shape::ComplexInverse, n, 1, data.data());
  auto* p = reinterpret_cast<fftw_complex*>(data.data());
  fftw_execute_dft(plan.get(), p, p);
}

std::vector<Complex> fft(std::span<const double> x, int64_t n) {
  requireLength(n);
  // The real transform runs in place in the first n/2 + 1 values of the result; the upper bins
  // are the conjugates of the lower ones.
  if (n == 0) return {};
  std::vector<Complex> out = zeroed<Complex>(std::max<int64_t>(n, halfSpectrumSize(n)));
  const std::span<Complex> half(out.data(), static_cast<size_t>(halfSpectrumSize(n)));
  copyExtendedOrCut(x, asReal(half).data(), n);
  realForwardInPlace(half, n);
  for (int64_t k = n / 2 + 1; k < n; ++k) out[k] = std::conj(out[n - k]);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<Complex> fft(std::span<const Complex> x, int64_t n) {
  requireLength(n);
  std::vector<Complex> out = zeroed<Complex>(n);
  copyExtendedOrCut(x, out.data(), n);
  complexForwardInPlace(out, n);
  return out;
}

std::vector<Complex> inverseFft(std::span<const Complex> spectrum, int64_t n) {
  requireLength(n);
  std::vector<Complex> out = zeroed<Complex>(n);
  copyExtendedOrCut(spectrum, out.data(), n);
  complexInverseUnscaledInPlace(out, n);
  const double scale = 1.0 / static_cast<double>(n);
  for (Complex& z : out) z *= scale;
  return out;
}

std::vector<Complex> realFft(std::span<const double> x, int64_t n) {
  requireLength(n);
  if (n == 0) return {};
  std::vector<Complex> out = zeroed<Complex>(halfSpectrumSize(n));
  copyExtendedOrCut(x, asReal(out).data(), n);
  realForwardInPlace(out, n);
  return out;
}

std::vector<double> inverseRealFft(std::span<const Complex> half, int64_t n) {
  requireLength(n);
  if (n == 0) return {};
  std::vector<Complex> work = zeroed<Complex>(halfSpectrumSize(n));
  copyExtendedOrCut(half, work.data(), halfSpectrumSize(n));
  realInverseUnscaledInPlace(work, n);
  std::vector<double> out = zeroed<double>(n);
  const double scale = 1.0 / static_cast<double>(n);
  const double* samples = asReal(work).data();
  for (int64_t i = 0; i < n; ++i) out[i] = samples[i] * scale;
  return out;
}

}  // namespace dsp
