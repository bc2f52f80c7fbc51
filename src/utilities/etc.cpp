/*
 * Computes the envelope in dB, 20 log10 |z|, of the analytic signal of each signal in h, writing
 * it over a copy of h's real data and returning that copy in h's shape.
 */
#include "utilities/etc.h"

#include <cmath>
#include <span>

#include "platform/runtime/frame.h"
#include "platform/signal/analytic.h"

namespace utilities {
namespace {

void etcBody(rt::Invocation& call) { call.results[0] = etc(call.input(0)); }

}  // namespace

rt::NumArray etc(const rt::NumArray& h) {
  rt::Frame frame("etc", "etc");
  frame.at(3);
  const int64_t rows = h.rows(), cols = h.cols();
  std::vector<double> samples = h.realData();
  // A row is one signal; otherwise each column is one.
  const int64_t length = rows == 1 ? cols : rows;
  // Each signal is read as `length` contiguous samples starting at offset c * length, so a matrix
  // is taken column after column.
  const int64_t count = rows == 1 ? 1 : cols;
  for (int64_t c = 0; c < count; ++c) {
    frame.at(3);
    double* signal = samples.data() + c * length;
    const std::vector<dsp::Complex> z =
        dsp::analyticSignal(std::span<const double>(signal, static_cast<size_t>(length)));
    frame.at(5);
    // A zero magnitude gives -Inf.
    for (int64_t i = 0; i < length; ++i) signal[i] = 20.0 * std::log10(std::abs(z[i]));
  }
  return rt::NumArray::matrix(rows, cols, std::move(samples));
}

const rt::Declaration etcDeclaration{"etc", "etc", 1, 1, 2, {"h"}, {"z"}, etcBody};

}  // namespace utilities
