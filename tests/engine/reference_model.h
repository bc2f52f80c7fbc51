// An independent computation of one resonance pass, for checking the engine: the response from
// the analog section H(s) = (s^2 + 2 zeta (1 + k) Wo s + Wo^2) / (s^2 + 2 zeta Wo s + Wo^2) at
// s = j 2 pi f, the impulse response by a plain inverse DFT, the convolution by a direct sum and
// the levels at the resonance bin by a plain DFT. Slow on purpose; keep Fs and signals small.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "engine/plain_transforms.h"

namespace engine_test {

struct ReferencePass {
  std::vector<double> impresp;
  std::vector<double> filtered;     // the source convolved with impresp, before the level match
  std::vector<double> sigExtended;  // the source with zeros to the output's length
  std::vector<double> outtotal;
  int respeak = 0;
};

inline std::complex<double> analogSection(double f, double fo, double Q, double peakDip) {
  const double k = std::pow(10.0, peakDip / 20) - 1, Wo = 2 * M_PI * fo, zeta = 1 / (2 * Q);
  const std::complex<double> s(0, 2 * M_PI * f);
  return (s * s + 2 * zeta * (1 + k) * Wo * s + Wo * Wo) / (s * s + 2 * zeta * Wo * s + Wo * Wo);
}

// The section on the model's 1 Hz grid: element i holds i Hz up to Fs/2, then -Fs/2 .. -1 Hz
// (Fs + 1 elements; the impulse response uses the first Fs).
inline std::vector<std::complex<double>> gridResponse(double fo, double Q, double peakDip, int Fs) {
  std::vector<std::complex<double>> H(Fs + 1);
  for (int i = 0; i <= Fs; ++i) H[i] = analogSection(i <= Fs / 2 ? i : i - Fs - 1, fo, Q, peakDip);
  return H;
}

// |sum over the first Fs samples of x[n] e^(-2 pi i bin n / Fs)|
inline double binMagnitude(const std::vector<double>& x, int Fs, int bin) {
  std::complex<double> sum = 0;
  for (int n = 0; n < Fs && n < static_cast<int>(x.size()); ++n) {
    sum += x[n] * std::polar(1.0, -2 * M_PI * bin * n / Fs);
  }
  return std::abs(sum);
}

inline ReferencePass referencePass(double fo, double Q, double peakDip, int Fs, double thresh,
                                   const std::vector<double>& sig, int garbage) {
  ReferencePass pass;
  const std::vector<std::complex<double>> H = gridResponse(fo, Q, peakDip, Fs);
  for (int n = 0; n < Fs - garbage; ++n) {
    std::complex<double> sum = 0;
    for (int m = 0; m < Fs; ++m) sum += H[m] * std::polar(1.0, 2 * M_PI * double(m) * n / Fs);
    pass.impresp.push_back(sum.real() / Fs);
  }
  const std::vector<double> out = convolve(sig, pass.impresp);
  const size_t N = out.size();
  pass.filtered = out;
  pass.sigExtended = sig;
  pass.sigExtended.resize(N, 0.0);
  const double zeta = 1 / (2 * Q);
  pass.respeak = static_cast<int>(std::round(fo * std::sqrt(1 - zeta * zeta)));
  const double scale =
      binMagnitude(pass.sigExtended, Fs, pass.respeak) / binMagnitude(out, Fs, pass.respeak);
  pass.outtotal.resize(N);
  for (size_t i = 0; i < N; ++i) {
    pass.outtotal[i] = std::pow(10.0, thresh / 20) * scale * out[i] + pass.sigExtended[i];
  }
  return pass;
}

}  // namespace engine_test
