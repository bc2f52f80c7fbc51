#include "utilities/fft22.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "utilities/spectrum_db.h"

namespace utilities {
namespace {

void fft22Body(rt::Invocation& call) {
  call.results[0] = fft22(call.input(0), call.input(1), call.input(2));
}

}  // namespace

rt::NumArray fft22(const rt::NumArray& in, const rt::NumArray& Fs, const rt::NumArray& debug) {
  rt::Frame frame("fft22", "fft22");
  frame.at(6);
  if (Fs.toDouble() < static_cast<double>(in.length())) {
    frame.at(7);
    showLongerThanFsNotice();
  }
  frame.at(12);
  const int64_t n = transformLengthOf(Fs);
  const std::vector<double> out = levelSpectrumDb(in, n);
  // The spectrum of a row is a row; of anything else a column.
  const bool asRow = in.rows() == 1 && in.cols() != 1;

  frame.at(15);
  // out2 = out(2:Fs): element k holds k Hz.
  std::vector<double> out2(out.begin() + std::min<int64_t>(1, n), out.end());
  frame.at(16);
  // out2(Fs) = out2(Fs - 1): for Fs below 2 there is no element Fs - 1.
  if (n - 1 < 1) rt::throwIndex(n - 1, static_cast<int64_t>(out2.size()));
  out2.push_back(out2[n - 2]);
  rt::NumArray result =
      asRow ? rt::NumArray::row(std::move(out2)) : rt::NumArray::column(std::move(out2));

  frame.at(18);
  if (debug.toDouble() != 0) {
    frame.at(19);
    gfx::selectFigure(debug.toDouble());
    frame.at(20);
    gfx::linePlot(result);  // against element numbers 1 .. Fs, that is k Hz
  }
  return result;
}

const rt::Declaration fft22Declaration{"fft22",  "fft22",  3, 1, 3, {"in", "Fs", "debug"},
                                       {"out2"}, fft22Body};

}  // namespace utilities
