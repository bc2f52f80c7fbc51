// Discrete Fourier transforms of any length.
//
// Conventions: the forward transform is unnormalised, X[k] = sum_n x[n] e^(-2 pi i k n / N); the
// inverse is scaled by 1/N. The whole-transform functions take their input zero-extended or cut to
// the given length. Plans are made once per shape and reused (planning is guarded by a lock;
// running a plan is safe from any thread). A plan of a long transform can hold as much memory as
// its data (a length with a large prime factor: twice the data): of those only the two made last
// are kept, and releaseLongTransformPlans() lets go of them.
//
// The in-place kernels below run a cached plan on a caller's buffer without allocating and
// without scaling; loops that transform many blocks of one length use them.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace dsp {

using Complex = std::complex<double>;

// The full n-point spectrum of x.
std::vector<Complex> fft(std::span<const double> x, int64_t n);
std::vector<Complex> fft(std::span<const Complex> x, int64_t n);
// The n-point inverse transform, scaled by 1/n.
std::vector<Complex> inverseFft(std::span<const Complex> spectrum, int64_t n);

// Bins 0 to n/2 (n/2 + 1 values) of the spectrum of real x; the others are their conjugates.
std::vector<Complex> realFft(std::span<const double> x, int64_t n);
// The n real samples whose spectrum has bins 0 to n/2 equal to `half` (its conjugate-symmetric
// extension), scaled by 1/n. `half` holds n/2 + 1 values (fewer are zero-extended).
std::vector<double> inverseRealFft(std::span<const Complex> half, int64_t n);

// The number of complex values an in-place real transform of n points needs: n/2 + 1.
constexpr int64_t halfSpectrumSize(int64_t n) { return n / 2 + 1; }
// A complex buffer seen as the doubles it holds (2 per complex value).
inline std::span<double> asReal(std::span<Complex> data) {
  return {reinterpret_cast<double*>(data.data()), data.size() * 2};
}

// Real forward transform in place: on entry the first n doubles of `data` hold the samples; on
// return `data` holds bins 0 to n/2. data.size() must be halfSpectrumSize(n).
void realForwardInPlace(std::span<Complex> data, int64_t n);
// Inverse of the above, unscaled (n times the samples). `data` is overwritten.
void realInverseUnscaledInPlace(std::span<Complex> data, int64_t n);
// `howmany` forward transforms of n points, one after another: element j of sequence r is
// data[r * n + j]. data.size() must be n * howmany.
void complexForwardInPlace(std::span<Complex> data, int64_t n, int64_t howmany = 1);
// The same out of place: `in` (kept as it is) transformed into `out`, both n * howmany values.
// Faster than in place for batches of short transforms.
void complexForward(std::span<const Complex> in, std::span<Complex> out, int64_t n,
                    int64_t howmany);
// The inverse of one n-point sequence, unscaled.
void complexInverseUnscaledInPlace(std::span<Complex> data, int64_t n);

// Smallest power of two not below n (1 for n <= 1).
int64_t nextPowerOfTwo(int64_t n);

// Transforms of at least this many points have long-transform plans.
inline constexpr int64_t kLongTransform = int64_t{1} << 20;
// Lets go of the kept plans of long transforms (those running keep theirs until they end).
void releaseLongTransformPlans();

// What a complex transform of n points needs beside its data, at most (bytes): its plan, and the
// scratch one run of it takes. Both are about as large as the data; for a length with a large
// prime factor p the library works through transforms of a power of two M >= 2p - 1 points,
// whose buffers come on top: measured with FFTW 3.3, a plan takes about M complex values more and
// a run up to two thirds of that (a prime length of 86 million points: a plan of 5.6 GB and
// 2.7 GB more while it runs, beside 1.4 GB of data).
struct TransformMemory {
  double plan = 0, scratch = 0;
  bool largePrime = false;  // the power-of-two buffers are larger than the data
};
TransformMemory transformMemory(int64_t n);

}  // namespace dsp
