#include "utilities/truphase.h"

#include <cmath>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"

namespace utilities {
namespace {

void truphaseBody(rt::Invocation& call) { call.results[0] = truphase(call.input(0)); }

constexpr double kPi = 3.141592653589793;

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : v; }  // keeps 0 and NaN

double phase(double r, double im) {
  // -0 >= 0 holds, so a real part of -0 takes this branch: atan(+-Inf) or NaN.
  if (r >= 0) return std::atan(im / r);
  return sign(im) * kPi + std::atan(im / r);
}

}  // namespace

rt::NumArray truphase(const rt::NumArray& num) {
  rt::Frame frame("truphase", "truphase");
  frame.at(4);
  const int64_t n = num.length();
  if (n == 0) rt::throwUnassigned("truphase", "phi");
  frame.at(13);
  std::vector<double> phi(static_cast<size_t>(n));
  // Elements in column order; the length is the larger dimension.
  if (num.isComplex()) {
    const std::span<const rt::Complex> z = num.complexData();
    for (int64_t k = 0; k < n; ++k) phi[k] = phase(z[k].real(), z[k].imag());
  } else {
    const std::vector<double> r = num.realData();
    for (int64_t k = 0; k < n; ++k) phi[k] = phase(r[k], 0.0);
  }
  return rt::NumArray::row(std::move(phi));
}

const rt::Declaration truphaseDeclaration{"truphase", "truphase", 1,       1,
                                          2,          {"num"},    {"phi"}, truphaseBody};

}  // namespace utilities
