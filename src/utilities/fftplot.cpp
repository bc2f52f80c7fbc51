/*
 * Draws the dB level spectrum of a signal on a logarithmic frequency axis, for the runtime's
 * fftplot entry. fftplot picks the line style and builds the frequency axis 0 to Fs - 1. It shows
 * a notice for signals longer than Fs, makes the figure current, and plots levelSpectrumDb's
 * result in the orientation of h.
 */
#include "utilities/fftplot.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/frame.h"
#include "utilities/input_count.h"
#include "utilities/spectrum_db.h"

namespace utilities {
namespace {

void fftplotBody(rt::Invocation& call) {
  fftplot(call.input(0), call.input(1), call.input(2), call.input(3));
}

}  // namespace

void fftplot(const rt::NumArray& h, const rt::NumArray& Fs, const rt::NumArray& fig,
             const rt::NumArray& color) {
  rt::Frame frame("fftplot", "fftplot");
  rt::NumArray style = color;
  frame.at(4);
  if (givenInputCount({&h, &Fs, &fig, &color}) == 3) {
    frame.at(5);
    style = rt::NumArray::text("b");
  }
  frame.at(8);
  // For a whole Fs this gives Fs points, the same count transformLengthOf(Fs) gives the spectrum,
  // so each level has its frequency.
  const rt::NumArray f = rt::colon(0, Fs.toDouble() - 1);
  frame.at(9);
  if (Fs.toDouble() < static_cast<double>(h.length())) {
    frame.at(10);
    showLongerThanFsNotice();
  }
  frame.at(12);
  gfx::selectFigure(fig.toDouble());
  frame.at(14);
  const int64_t n = transformLengthOf(Fs);
  // Element i of the spectrum is drawn at i - 1 Hz, in the orientation of h.
  std::vector<double> levels = levelSpectrumDb(h, n);
  const rt::NumArray spectrum = h.rows() == 1 && h.cols() != 1
                                    ? rt::NumArray::row(std::move(levels))
                                    : rt::NumArray::column(std::move(levels));
  gfx::linePlotLogX(f, spectrum, style.toUtf8());
}

const rt::Declaration fftplotDeclaration{
    "fftplot", "fftplot", 4, 0, 3, {"h", "Fs", "fig", "color"}, {}, fftplotBody};

}  // namespace utilities
