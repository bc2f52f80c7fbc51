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

// An empty vector with room for n samples; memory that cannot be had is the run-time's error.
std::vector<double> reservedSamples(int64_t n) {
  std::vector<double> v;
  try {
    v.reserve(static_cast<size_t>(n));
  } catch (const std::exception&) {
    rt::throwOutOfMemory("the convolution result", static_cast<double>(n) * 8.0);
  }
  return v;
}

void conv_ola2Body(rt::Invocation& call) {
  call.results[0] = conv_ola2(call.input(0), call.input(1), call.input(2));
}

}  // namespace

rt::NumArray conv_ola2(const rt::NumArray& h, const rt::NumArray& x, const rt::NumArray& L) {
  rt::Frame frame("conv_ola2", "conv_ola2");
  // A real row is its own conjugate transpose: it is shared, not copied.
  auto asRow = [](const rt::NumArray& v) { return v.isReal() && v.rows() == 1 ? v : rt::toRow(v); };
  frame.at(19);
  const rt::NumArray hRow = asRow(h);
  frame.at(20);
  const rt::NumArray xRow = asRow(x);
  frame.at(24);
  const int64_t M = hRow.length() - 1;
  if (M < 0) throw rt::Error("conv_ola2 needs a filter with at least one element.");
  frame.at(25);
  const int64_t Lx = xRow.length();
  frame.at(26);
  const int64_t Ly = M + Lx;
  frame.at(27);
  // y is built block by block below (appended, not zeroed first); its length is Ly.

  frame.at(29);
  const double blockLength = L.toDouble();
  if (blockLength < static_cast<double>(M)) {
    frame.at(30);
    throw rt::Error("block length is shorter than the filter");
  }
  frame.at(34);
  if (!(blockLength >= 1) || !std::isfinite(blockLength) ||
      blockLength != std::floor(blockLength)) {
    throw rt::Error("The block length of conv_ola2 must be a positive whole number.");
  }
  const auto block = static_cast<int64_t>(std::min(blockLength, static_cast<double>(Lx) + 1));
  const int64_t blocks = (Lx + block - 1) / block;

  frame.at(40);
  if (hRow.isComplex() || xRow.isComplex()) {
    // Rare: complex inputs go block by block through fastconv itself.
    rt::NumArray result = rt::NumArray::zeros(1, Ly);
    const std::span<double> y = result.mutableReal();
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
  // Each block's result overlaps the M last samples of y so far and extends it.
  const std::span<const double> filter = hRow.real(), signal = xRow.real();
  std::vector<double> y = reservedSamples(Ly);
  std::map<int64_t, dsp::FixedFilterConvolver> convolvers;
  for (int64_t k = 1; k <= blocks; ++k) {
    const int64_t first = (k - 1) * block, count = std::min(block, Lx - first);
    const int64_t n = dsp::nextPowerOfTwo(count + M);
    auto it = convolvers.find(n);
    if (it == convolvers.end())
      it = convolvers.emplace(n, dsp::FixedFilterConvolver(filter, n)).first;
    const std::span<const double> yL =
        it->second.convolve(signal.subspan(static_cast<size_t>(first), static_cast<size_t>(count)));
    const auto overlap = static_cast<size_t>(static_cast<int64_t>(y.size()) - first);
    for (size_t i = 0; i < overlap; ++i) y[first + i] += yL[i];
    y.insert(y.end(), yL.begin() + static_cast<std::ptrdiff_t>(overlap), yL.end());
  }
  y.resize(static_cast<size_t>(Ly), 0.0);  // M zeros when no block ran
  return rt::NumArray::row(std::move(y));
}

const rt::Declaration conv_ola2Declaration{"conv_ola2", "conv_ola2",     3,     1,
                                           1,           {"h", "x", "L"}, {"y"}, conv_ola2Body};

}  // namespace utilities
