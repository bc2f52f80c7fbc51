#include "utilities/conv_ola2.h"

#include <cmath>
#include <map>

#include "platform/runtime/array_ops.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/signal/convolution.h"
#include "platform/signal/fft.h"
#include "utilities/fastconv.h"

namespace utilities {
namespace {

void conv_ola2Body(rt::Invocation& call) {
  call.results[0] = conv_ola2(call.input(0), call.input(1), call.input(2));
}

}  // namespace

rt::NumArray conv_ola2(const rt::NumArray& h, const rt::NumArray& x, const rt::NumArray& L) {
  rt::Frame frame("conv_ola2", "conv_ola2");
  frame.at(19);
  const rt::NumArray hRow = rt::toRow(h);
  frame.at(20);
  const rt::NumArray xRow = rt::toRow(x);
  frame.at(24);
  const int64_t M = hRow.length() - 1;
  if (M < 0) throw rt::Error("conv_ola2 needs a filter with at least one element.");
  frame.at(25);
  const int64_t Lx = xRow.length();
  frame.at(26);
  const int64_t Ly = M + Lx;
  frame.at(27);
  rt::NumArray result = rt::NumArray::zeros(1, Ly);
  const std::span<double> y = result.mutableReal();

  frame.at(29);
  const double blockLength = L.toDouble();
  if (blockLength < static_cast<double>(M)) {
    frame.at(30);
    throw rt::Error("block length is shorter than the filter");
  }
  frame.at(34);
  if (!(blockLength >= 1) || blockLength != std::floor(blockLength)) {
    throw rt::Error("The block length of conv_ola2 must be a positive whole number.");
  }
  const auto block = static_cast<int64_t>(std::min(blockLength, static_cast<double>(Lx) + 1));
  const int64_t blocks = (Lx + block - 1) / block;

  frame.at(40);
  if (hRow.isComplex() || xRow.isComplex()) {
    // Rare: complex inputs go block by block through fastconv itself.
    for (int64_t k = 1; k <= blocks; ++k) {
      const int64_t first = (k - 1) * block + 1, last = std::min(k * block, Lx);
      const rt::NumArray yL = fastconv(xRow.elements(first, last), hRow);
      const std::span<const double> part = yL.real();
      for (size_t i = 0; i < part.size(); ++i) y[first - 1 + i] += part[i];
    }
    return result;
  }

  // Every block of L samples uses the transform length fastconv would pick for it; the filter's
  // spectrum is made once per length (at most two: full blocks and a shorter last one).
  const std::span<const double> filter = hRow.real(), signal = xRow.real();
  std::map<int64_t, dsp::FixedFilterConvolver> convolvers;
  for (int64_t k = 1; k <= blocks; ++k) {
    const int64_t first = (k - 1) * block, count = std::min(block, Lx - first);
    const int64_t n = dsp::nextPowerOfTwo(count + M);
    auto it = convolvers.find(n);
    if (it == convolvers.end())
      it = convolvers.emplace(n, dsp::FixedFilterConvolver(filter, n)).first;
    it->second.addConvolution(
        signal.subspan(static_cast<size_t>(first), static_cast<size_t>(count)),
        y.subspan(static_cast<size_t>(first)));
  }
  return result;
}

const rt::Declaration conv_ola2Declaration{"conv_ola2", "conv_ola2",     3,     1,
                                           1,           {"h", "x", "L"}, {"y"}, conv_ola2Body};

}  // namespace utilities
