/*
 * Computes the full linear convolution of two vectors through FFTs of one power-of-two length, for
 * the runtime's fastconv entry. fastconv checks the lengths and orientations first. Complex inputs
 * then go through convolveComplex and real ones through dsp::convolveReal. The samples come back
 * as a column when either input is a column, else as a row. Each frame.at call records the current
 * step before the work it marks.
 */
#include "utilities/fastconv.h"

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/signal/convolution.h"
#include "platform/signal/fft.h"

namespace utilities {
namespace {

void fastconvBody(rt::Invocation& call) {
  call.results[0] = fastconv(call.input(0), call.input(1));
}

bool isRow(const rt::NumArray& v) { return v.rows() == 1 && v.cols() > 1; }
bool isColumn(const rt::NumArray& v) { return v.cols() == 1 && v.rows() > 1; }

// The real part of the inverse transform of the product of the two complex spectra.
std::vector<double> convolveComplex(const rt::NumArray& x, const rt::NumArray& y, int64_t n,
                                    int64_t l) {
  const std::vector<dsp::Complex> xs = x.toComplexVector(), ys = y.toComplexVector();
  std::vector<dsp::Complex> product = dsp::fft(xs, n);
  const std::vector<dsp::Complex> yfft = dsp::fft(ys, n);
  // Multiplying the spectra bin by bin gives a circular convolution of length n; with n at least
  // l, its first l samples equal the linear convolution.
  for (int64_t k = 0; k < n; ++k) product[k] *= yfft[k];
  const std::vector<dsp::Complex> z = dsp::inverseFft(product, n);
  std::vector<double> out(static_cast<size_t>(l));
  for (int64_t i = 0; i < l; ++i) out[i] = z[i].real();
  return out;
}

}  // namespace

rt::NumArray fastconv(const rt::NumArray& x, const rt::NumArray& y) {
  rt::Frame frame("fastconv", "fastconv");
  frame.at(5);
  const int64_t l1 = x.length();
  frame.at(6);
  const int64_t l2 = y.length();
  frame.at(7);
  // The full convolution length: inputs of 3 and 4 samples give 6.
  const int64_t l = l1 + l2 - 1;
  frame.at(8);
  if (l1 == 0 || l2 == 0) {
    throw rt::Error("fastconv needs two vectors with at least one element each.");
  }
  const int64_t length1 = dsp::nextPowerOfTwo(l);
  // The spectra have the orientation of their signals; a row against a column cannot be
  // multiplied element by element (a single element fits either).
  frame.at(11);
  if (!x.isVector() || !y.isVector() || (isRow(x) && isColumn(y)) || (isColumn(x) && isRow(y))) {
    rt::throwSizeMismatch(x.rows(), x.cols(), y.rows(), y.cols());
  }
  // Two single elements are neither rows nor columns, so their one-sample result comes back as a
  // row.
  const bool asColumn = isColumn(x) || isColumn(y);

  frame.at(9);
  std::vector<double> z;
  if (x.isComplex() || y.isComplex()) {
    z = convolveComplex(x, y, length1, l);
  } else {
    z = dsp::convolveReal(x.real(), y.real(), length1);
  }
  frame.at(14);
  return asColumn ? rt::NumArray::column(std::move(z)) : rt::NumArray::row(std::move(z));
}

const rt::Declaration fastconvDeclaration{"fastconv", "fastconv", 2,     1,
                                          3,          {"x", "y"}, {"z"}, fastconvBody};

}  // namespace utilities
