#include "utilities/pink.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/signal/fft.h"
#include "platform/signal/uniform.h"

namespace utilities {
namespace {

void pinkBody(rt::Invocation& call) { call.results[0] = pink(call.input(0), call.input(1)); }

}  // namespace

// The spectrum lives on a grid of 0.1 Hz: element i (1-based) of the half holds i/10 Hz, and there
// are exactly Q = 5 Fs of them, Fs/2 Hz last. Indices are counted in integers throughout.
rt::NumArray pink(const rt::NumArray& length, const rt::NumArray& Fs) {
  rt::Frame frame("pink", "pink");
  frame.at(5);
  constexpr int64_t stepsPerHz = 10;  // the grid step, 0.1 Hz
  frame.at(6);
  const double rate = Fs.toDouble();
  if (!(rate >= 1) || rate != std::floor(rate) || rate > 1e8) {
    throw rt::Error("The sampling rate of pink must be a positive whole number.");
  }
  const int64_t Q = static_cast<int64_t>(rate) * stepsPerHz / 2;  // (Fs/2) / step = 5 Fs
  frame.at(7);
  // pnk(i) = 1 / f(i), f(i) = i/10 Hz: amplitude 1/f.
  std::vector<double> pnk(static_cast<size_t>(Q));
  for (int64_t i = 1; i <= Q; ++i) {
    pnk[i - 1] = 1.0 / (static_cast<double>(i) / static_cast<double>(stepsPerHz));
  }
  frame.at(11);
  pnk[Q - 1] = 0;  // elements from (Fs/2)/step = Q on: the one at Fs/2 Hz
  frame.at(15);
  std::fill_n(pnk.begin(), std::min<int64_t>(100, Q), 0.0);  // 0.1 to 10 Hz
  frame.at(16);
  if (Q < 400) rt::throwIndex(400, Q);
  std::fill(pnk.begin() + 99, pnk.begin() + 400, pnk[399]);  // 10 to 40 Hz flat at 1/40

  frame.at(20);
  std::vector<double> x(static_cast<size_t>(Q)), y(static_cast<size_t>(Q));
  dsp::fillUniform01(x);
  frame.at(21);
  dsp::fillUniform01(y);

  // z = (x + i y) .* pnk on the half, mirrored without conjugation around element Q:
  // z(Q + m) = z(Q - m). Only the real part of its inverse transform is kept, and that is the
  // inverse of z's conjugate-symmetric part, zh(k) = (z(k) + conj(z(N - k))) / 2 (0-based bins,
  // N = 2Q - 1), where the mirror gives z(N - k) = z(k - 1). A real inverse transform of half
  // the work computes it.
  frame.at(23);
  const int64_t N = 2 * Q - 1;
  std::vector<dsp::Complex> half(static_cast<size_t>(dsp::halfSpectrumSize(N)));
  auto z = [&](int64_t k) {  // 0-based bin k < Q of z
    return dsp::Complex((2 * x[k] - 1) * pnk[k], (2 * y[k] - 1) * pnk[k]);
  };
  half[0] = z(0).real();
  for (int64_t k = 1; k < Q; ++k) half[k] = 0.5 * (z(k) + std::conj(z(k - 1)));
  frame.at(29);
  dsp::realInverseUnscaledInPlace(half, N);
  frame.at(30);
  const double scale = 1.0 / static_cast<double>(N);
  const double* real = dsp::asReal(half).data();

  frame.at(32);
  const double wanted = length.toDouble();
  if (wanted != std::floor(wanted) || std::isnan(wanted)) {
    throw rt::Error("The length of pink must be a whole number of samples.", rt::ErrorKind::Index);
  }
  if (wanted > static_cast<double>(N)) {
    rt::throwIndex(
        wanted > 1e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(wanted), N);
  }
  const auto count = static_cast<int64_t>(std::max(wanted, 0.0));
  std::vector<double> out(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out[i] = real[i] * scale;

  frame.at(35);
  // Divided by the largest sample (signed), which becomes exactly 1.
  if (count > 0) {
    double peak = -std::numeric_limits<double>::infinity();
    for (double v : out) peak = std::max(peak, v);
    for (double& v : out) v /= peak;
  }
  return rt::NumArray::row(std::move(out));
}

const rt::Declaration pinkDeclaration{"pink", "pink", 2, 1, 4, {"length", "Fs"}, {"out"}, pinkBody};

}  // namespace utilities
