// Spectra, analytic-signal envelopes and convolutions by their definitions (plain O(n^2) sums),
// for checking what the program computes with its fast transforms. Keep signals to a few
// thousand samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace engine_test {

using Cplx = std::complex<double>;

// X[k] = sum over j < n of x[j] e^(sign 2 pi i j k / n), k = 0 .. n-1, with x cut or extended
// with zeros to n samples. Real arithmetic in the inner loop keeps it quick.
inline std::vector<Cplx> plainDft(const std::vector<Cplx>& x, size_t n, int sign = -1) {
  std::vector<double> c(n), s(n);
  for (size_t m = 0; m < n; ++m) {
    const double angle = sign * 2 * std::numbers::pi * static_cast<double>(m) / n;
    c[m] = std::cos(angle);
    s[m] = std::sin(angle);
  }
  const size_t used = std::min(x.size(), n);
  std::vector<Cplx> X(n);
  for (size_t k = 0; k < n; ++k) {
    double re = 0, im = 0;
    size_t at = 0;  // j k mod n
    for (size_t j = 0; j < used; ++j) {
      re += x[j].real() * c[at] - x[j].imag() * s[at];
      im += x[j].real() * s[at] + x[j].imag() * c[at];
      at += k;
      if (at >= n) at -= n;
    }
    X[k] = Cplx(re, im);
  }
  return X;
}

inline std::vector<Cplx> complexOf(const std::vector<double>& x) {
  return std::vector<Cplx>(x.begin(), x.end());
}

inline double db(double magnitude) { return 20 * std::log10(magnitude); }

// 20 log10 |X[k]| of the n-point transform, bin k at k Hz when n is the sampling rate.
inline std::vector<double> levelsDb(const std::vector<double>& x, size_t n) {
  const std::vector<Cplx> X = plainDft(complexOf(x), n);
  std::vector<double> levels(n);
  for (size_t k = 0; k < n; ++k) levels[k] = db(std::abs(X[k]));
  return levels;
}

// The levels from 1 Hz up: element k - 1 holds k Hz for k = 1 .. Fs - 1, and the last element
// repeats the one before, Fs elements in all.
inline std::vector<double> levelsFromOneHertzDb(const std::vector<double>& x, size_t Fs) {
  std::vector<double> levels = levelsDb(x, Fs);
  levels.erase(levels.begin());
  levels.push_back(levels.back());
  return levels;
}

// The envelope of the analytic signal in dB: the spectrum over the signal's own length with
// 0 Hz (and half the length, when even) kept, positive frequencies doubled and negative ones
// cleared, transformed back.
inline std::vector<double> envelopeDb(const std::vector<double>& x) {
  const size_t n = x.size();
  std::vector<Cplx> X = plainDft(complexOf(x), n);
  for (size_t k = 1; k < n; ++k) {
    if (2 * k < n) {
      X[k] *= 2;
    } else if (2 * k > n) {
      X[k] = 0;
    }
  }
  const std::vector<Cplx> z = plainDft(X, n, +1);
  std::vector<double> envelope(n);
  for (size_t i = 0; i < n; ++i) envelope[i] = db(std::abs(z[i]) / static_cast<double>(n));
  return envelope;
}

// The full linear convolution by its direct sum.
inline std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  }
  return out;
}

}  // namespace engine_test
