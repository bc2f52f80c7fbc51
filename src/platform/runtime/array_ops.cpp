/*
 * Arithmetic, shape and range operations on NumArray values, giving new arrays or plain numbers.
 * The four binary operators and unary minus share one template. It picks the result shape, allows
 * a scalar operand against any shape, and turns both operands complex when either one is complex.
 * The remaining functions each read their operand once through the real or complex data views and
 * build the result with the NumArray factories. Misuse is reported through the error.h helpers,
 * which throw.
 */
#include "platform/runtime/array_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/error.h"

namespace rt {
namespace {

// Shared body of the binary operators. op is called with two doubles, or with two Complex values
// once either operand is complex, so each lambda passed here must accept both.
template <typename Op>
NumArray elementwise(const NumArray& a, const NumArray& b, Op op) {
  const bool aScalar = a.isScalar(), bScalar = b.isScalar();
  // The shape defaults to a's, which covers a non-scalar a with a scalar b and two scalars (1x1).
  // Only a scalar a against a non-scalar b takes b's shape. For example, scalar 2 plus [1 2 3]
  // gives 1x3 [3 4 5], with index 0 of the scalar reused for every i.
  int64_t rows = a.rows(), cols = a.cols();
  if (aScalar && !bScalar) {
    rows = b.rows();
    cols = b.cols();
  } else if (!aScalar && !bScalar && (a.rows() != b.rows() || a.cols() != b.cols())) {
    throwSizeMismatch(a.rows(), a.cols(), b.rows(), b.cols());
  }
  const auto n = static_cast<size_t>(rows * cols);
  // A complex operand makes the whole result complex, even a real one paired with a complex
  // scalar, and the real operand is widened by toComplexVector.
  if (a.isComplex() || b.isComplex()) {
    const std::vector<Complex> x = a.toComplexVector(), y = b.toComplexVector();
    std::vector<Complex> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = op(x[aScalar ? 0 : i], y[bScalar ? 0 : i]);
    return NumArray::complexMatrix(rows, cols, std::move(out));
  }
  const std::span<const double> x = a.real(), y = b.real();
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = op(x[aScalar ? 0 : i], y[bScalar ? 0 : i]);
  return NumArray::matrix(rows, cols, std::move(out));
}

}  // namespace

NumArray operator+(const NumArray& a, const NumArray& b) {
  return elementwise(a, b, [](auto x, auto y) { return x + y; });
}
NumArray operator-(const NumArray& a, const NumArray& b) {
  return elementwise(a, b, [](auto x, auto y) { return x - y; });
}
NumArray operator*(const NumArray& a, const NumArray& b) {
  return elementwise(a, b, [](auto x, auto y) { return x * y; });
}
NumArray operator/(const NumArray& a, const NumArray& b) {
  return elementwise(a, b, [](auto x, auto y) { return x / y; });
}
// Negation is 0 minus a through the scalar-broadcast path, so the shape is kept and complex values
// stay complex.
NumArray operator-(const NumArray& a) { return NumArray::scalar(0.0) - a; }

// Reads only real(), so f sees the real data and the result is always a real matrix of a's shape.
NumArray map(const NumArray& a, double (*f)(double)) {
  const std::span<const double> x = a.real();
  std::vector<double> out(x.size());
  std::transform(x.begin(), x.end(), out.begin(), f);
  return NumArray::matrix(a.rows(), a.cols(), std::move(out));
}

NumArray abs(const NumArray& a) {
  if (!a.isComplex()) return map(a, [](double x) { return std::fabs(x); });
  // Complex values map to their magnitude through std::abs, so abs always returns a real array.
  const std::span<const Complex> z = a.complexData();
  std::vector<double> out(z.size());
  std::transform(z.begin(), z.end(), out.begin(), [](Complex v) { return std::abs(v); });
  return NumArray::matrix(a.rows(), a.cols(), std::move(out));
}

NumArray realPart(const NumArray& a) { return NumArray::matrix(a.rows(), a.cols(), a.realData()); }

NumArray log10(const NumArray& a) {
  return map(a, [](double x) { return std::log10(x); });
}

// Goes through abs, so complex input is measured by magnitude. Magnitude 10 gives 20 dB, and 0
// gives minus infinity from log10(0).
NumArray amplitudeDb(const NumArray& a) {
  return map(abs(a), [](double m) { return 20.0 * std::log10(m); });
}

double maxOf(const NumArray& a) {
  const std::vector<double> x = a.realData();
  if (x.empty()) throwIndex(1, 0);
  // best starts as NaN, and the first non-NaN element replaces it unconditionally. [NaN 3 1] gives
  // 3, and an all-NaN array keeps NaN.
  double best = std::numeric_limits<double>::quiet_NaN();
  for (double v : x) {
    if (!std::isnan(v) && (std::isnan(best) || v > best)) best = v;
  }
  return best;
}

double minOf(const NumArray& a) {
  const std::vector<double> x = a.realData();
  if (x.empty()) throwIndex(1, 0);
  double best = std::numeric_limits<double>::quiet_NaN();
  for (double v : x) {
    if (!std::isnan(v) && (std::isnan(best) || v < best)) best = v;
  }
  return best;
}

double sumOf(const NumArray& a) {
  // An empty array sums to 0, unlike maxOf and minOf, which throw on it.
  double total = 0.0;
  for (double v : a.real()) total += v;
  return total;
}

NumArray transpose(const NumArray& a) {
  const int64_t r = a.rows(), c = a.cols();
  // A row or a column has the same column-order data either way, so only the dimensions swap. A
  // 1x3 becomes 3x1 with the same element order.
  if (a.isText() || a.isCell() || r == 1 || c == 1) {
    if (a.isComplex()) {
      return NumArray::complexMatrix(c, r, a.toComplexVector());
    }
    if (a.isNumeric()) return NumArray::matrix(c, r, a.realData());
    return a;  // a text row stays a text row; cell lists are not transposed here
  }
  if (a.isComplex()) {
    const std::span<const Complex> z = a.complexData();
    std::vector<Complex> out(z.size());
    for (int64_t i = 0; i < r; ++i)
      for (int64_t j = 0; j < c; ++j) out[i * c + j] = z[j * r + i];
    return NumArray::complexMatrix(c, r, std::move(out));
  }
  const std::span<const double> x = a.real();
  std::vector<double> out(x.size());
  for (int64_t i = 0; i < r; ++i)
    for (int64_t j = 0; j < c; ++j) out[i * c + j] = x[j * r + i];
  return NumArray::matrix(c, r, std::move(out));
}

NumArray toRow(const NumArray& a) {
  if (a.isComplex()) {
    std::vector<Complex> z = a.toComplexVector();
    // Conjugating each element makes this a conjugate transpose, unlike transpose, which never
    // conjugates.
    for (Complex& v : z) v = std::conj(v);
    return NumArray::complexRow(std::move(z));
  }
  return NumArray::row(a.realData());
}

NumArray joinRows(std::initializer_list<NumArray> parts) {
  bool complex = false;
  size_t total = 0;
  // The first pass only validates and measures, so the output is reserved once and a single
  // complex part makes the whole row complex before any copying.
  for (const NumArray& p : parts) {
    if (p.isEmpty()) continue;
    // A non-row part is reported as a size mismatch against a 1x0 row.
    if (p.rows() != 1) throwSizeMismatch(1, 0, p.rows(), p.cols());
    complex = complex || p.isComplex();
    total += static_cast<size_t>(p.numel());
  }
  if (complex) {
    std::vector<Complex> out;
    out.reserve(total);
    for (const NumArray& p : parts) {
      if (p.isEmpty()) continue;
      const std::vector<Complex> z = p.toComplexVector();
      out.insert(out.end(), z.begin(), z.end());
    }
    return NumArray::complexRow(std::move(out));
  }
  std::vector<double> out;
  out.reserve(total);
  for (const NumArray& p : parts) {
    if (p.isEmpty()) continue;
    const std::span<const double> x = p.real();
    out.insert(out.end(), x.begin(), x.end());
  }
  return NumArray::row(std::move(out));
}

// A zero step, a NaN bound, or a step pointing away from `to` gives an empty 1x0 row instead of an
// error.
NumArray colon(double from, double step, double to) {
  if (step == 0 || std::isnan(from) || std::isnan(step) || std::isnan(to) ||
      (step > 0 && from > to) || (step < 0 && from < to)) {
    return NumArray::zeros(1, 0);
  }
  // An end reached within rounding counts: 0.1:0.1:2048 has exactly 20480 elements.
  const double span = (to - from) / step;
  // The slack is three epsilons of the larger bound, measured in steps. For 0.1:0.1:2048 it is
  // about 3*2.2e-16*2048/0.1, roughly 1.4e-11 steps, enough to lift a span that falls just short
  // of 20479 to 20479, which gives 20480 elements.
  const double tolerance = 3.0 * std::numeric_limits<double>::epsilon() *
                           std::max(std::fabs(from), std::fabs(to)) / std::fabs(step);
  const auto count = static_cast<int64_t>(std::floor(span + tolerance)) + 1;
  // The cap is 2^40 elements, and the reported size assumes 8 bytes per double.
  if (count > (int64_t{1} << 40)) throwOutOfMemory("a range", static_cast<double>(count) * 8.0);
  std::vector<double> out(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out[i] = from + static_cast<double>(i) * step;
  // The last element is the end itself when it was reached within rounding.
  if (count > 0 && std::fabs(out.back() - to) <= tolerance * std::fabs(step)) out.back() = to;
  return NumArray::row(std::move(out));
}

}  // namespace rt
