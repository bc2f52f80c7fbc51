/*
 * Draws the resonance model's diagnostic figures, one function per group of figures, each given
 * values the model has already computed. Before each graphics step, `frame.at` records the model's
 * own source line for that step, so an error raised by the step is reported against that line.
 * Each function selects its figure by number, so a later call draws over the same figure.
 * Frequency and time axes are cut from the caller's `f` and `t` to the length of the data being
 * plotted.
 */
#include "engine/biquad_res2f_figures.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/number_text.h"
#include "utilities/etc.h"
#include "utilities/fft22.h"
#include "utilities/fftplot.h"

namespace engine::biquad_figures {
namespace {
NumArray text(const char* t) { return NumArray::text(t); }
// f(1 : count): the first `count` points of the 0..Fs Hz axis.
NumArray firstOf(const NumArray& axis, const NumArray& values) {
  // `elements` takes a 1-based inclusive range, so the axis must have at least as many points as
  // the values. For example, with Fs = 44100, freqrespp has 44101 elements and takes all 44101
  // points of the 0..Fs axis. The values past Fs/2 are the negative-frequency half of the grid, so
  // they appear above Fs/2 on this axis.
  return axis.elements(1, values.numel());
}
}  // namespace

void response(rt::Frame& frame, const NumArray& f, const NumArray& freqrespp,
              const NumArray& phasresp_degrees) {
  frame.at(46);
  gfx::selectFigure(1);
  frame.at(47);
  gfx::tile(2, 1, 1);
  frame.at(48);
  gfx::linePlot(firstOf(f, freqrespp), freqrespp);
  frame.at(49);
  gfx::title(text("Analytical frequency and phase response of biquad"));
  frame.at(50);
  // The limits are fixed at 0..20000 Hz and 0..140 dB whatever Fs is.
  gfx::setAxisLimits({0, 20000, 0, 140});
  frame.at(51);
  gfx::tile(2, 1, 2);
  frame.at(52);
  gfx::linePlot(firstOf(f, phasresp_degrees), phasresp_degrees);
  frame.at(53);
  // The phase is in degrees and is shown within ±90 whatever its actual range.
  gfx::setAxisLimits({0, 20000, -90, 90});
  frame.at(54);
  gfx::zoomOn();
}

void impulse(rt::Frame& frame, const NumArray& t, const NumArray& impresp, const NumArray& Fs) {
  frame.at(62);
  gfx::selectFigure(3);
  frame.at(63);
  gfx::linePlot(firstOf(t, impresp), impresp);
  frame.at(64);
  gfx::title(text("Biquad impulse response"));
  frame.at(65);
  gfx::xLabel(text("Seconds"));
  frame.at(66);
  gfx::zoomOn();

  frame.at(68);
  gfx::selectFigure(4);
  frame.at(69);
  gfx::tile(4, 1, 1);
  frame.at(70);
  gfx::linePlot(firstOf(t, impresp), impresp);
  frame.at(71);
  gfx::title(text("Biquad impulse response, IR^2, ETC, and and IFFT of IR"));
  frame.at(72);
  gfx::tile(4, 1, 2);
  frame.at(73);
  // The second tile plots the product of the response with itself, as the figure's title names it.
  gfx::linePlot(firstOf(t, impresp), impresp * impresp);
  frame.at(74);
  gfx::tile(4, 1, 3);
  frame.at(75);
  gfx::linePlot(firstOf(t, impresp), utilities::etc(impresp));
  frame.at(76);
  gfx::tile(4, 1, 4);
  frame.at(77);
  // `fftplot` is given the number of the figure being drawn, 4 here, as `finalResults` passes 11
  // for its own figure.
  utilities::fftplot(impresp, Fs, NumArray::scalar(4));
  frame.at(79);
  gfx::zoomOn();
}

void spectra(rt::Frame& frame, const NumArray& sigfreq, const NumArray& outfreq) {
  frame.at(105);
  gfx::selectFigure(5);
  frame.at(106);
  gfx::tile(2, 1, 1);
  frame.at(107);
  // Without an x vector the spectrum is plotted against its element index, not against a Hz axis.
  gfx::linePlot(sigfreq);
  frame.at(108);
  gfx::title(text("Signal frequency response and signal*biquad frequency response "));
  frame.at(110);
  gfx::tile(2, 1, 2);
  frame.at(111);
  gfx::linePlot(outfreq);
  frame.at(113);
  gfx::zoomOn();
}

void normalisedSpectra(rt::Frame& frame, const NumArray& sigfreq, const NumArray& outfreq2,
                       const NumArray& respeak) {
  frame.at(120);
  gfx::selectFigure(6);
  frame.at(121);
  gfx::tile(2, 1, 1);
  frame.at(122);
  gfx::linePlot(sigfreq);
  frame.at(123);
  // The peak value is turned into text and placed inside the title, so the title shows where the
  // level match was taken.
  gfx::title(rt::joinText({text("As in fig 5 but normalized (peak of res. = sig level at Wn (="),
                           rt::numberToText(respeak), text("Hz ; not necessarily = fo))")}));
  frame.at(125);
  gfx::tile(2, 1, 2);
  frame.at(126);
  gfx::linePlot(outfreq2);
  frame.at(128);
  gfx::zoomOn();
}

void outputSpectra(rt::Frame& frame, const NumArray& f, const NumArray& sigfreq,
                   const NumArray& outtotalfreq, const NumArray& Fs, const NumArray& thresh) {
  frame.at(135);
  gfx::selectFigure(8);
  frame.at(136);
  // This takes the first Fs points of `f` to match the Fs elements of both spectra, truncating a
  // fractional Fs. For example, Fs = 44100 gives the points 0..44099 Hz.
  const NumArray axis = f.elements(1, static_cast<int64_t>(Fs.toDouble()));
  gfx::linePlot(
      std::vector<gfx::CurveGroup>{{axis, sigfreq, "green"}, {axis, outtotalfreq, "red--"}});
  frame.at(138);
  gfx::title(rt::joinText({text("Signal frequency response and total output (incl \"thresh\" of"),
                           rt::numberToText(thresh), text(" dB)")}));
  frame.at(139);
  gfx::legend({text("sig"), text("TOTAL output")});

  frame.at(141);
  gfx::selectFigure(9);
  frame.at(142);
  // Both dB spectra have Fs elements, so their difference is the output's gain over the source in
  // each bin.
  gfx::linePlot(outtotalfreq - sigfreq);
  frame.at(143);
  gfx::title(text("EFFECT of added resonance [(sig+adjusted res) - sig]"));
  frame.at(144);
  gfx::zoomOn();
}

void signals(rt::Frame& frame, const NumArray& t1, const NumArray& sig, const NumArray& t2,
             const NumArray& outtotal) {
  frame.at(157);
  gfx::selectFigure(10);
  frame.at(158);
  gfx::tile(2, 1, 1);
  frame.at(159);
  // The two time axes differ because outtotal is length(impresp) − 1 samples longer than the
  // source.
  gfx::linePlot(t1, sig);
  frame.at(161);
  gfx::tile(2, 1, 2);
  frame.at(162);
  gfx::linePlot(t2, outtotal);
  frame.at(163);
  gfx::zoomOn();
  frame.at(164);
  gfx::title(text("Signal, signal + signal convolved with res (adjusted by \"thresh\" dB)"));
}

void finalResults(rt::Frame& frame, const NumArray& t1, const NumArray& t2, const NumArray& sig2,
                  const NumArray& outtotal2, const NumArray& Fs) {
  frame.at(199);
  gfx::selectFigure(11);
  frame.at(200);
  gfx::tile(6, 1, 1);
  frame.at(201);
  gfx::linePlot(t1, sig2);
  frame.at(202);
  gfx::tile(6, 1, 2);
  frame.at(203);
  gfx::linePlot(t2, outtotal2);
  frame.at(204);
  gfx::tile(6, 1, 3);
  frame.at(206);
  utilities::fftplot(sig2, Fs, NumArray::scalar(11));
  frame.at(207);
  gfx::tile(6, 1, 4);
  frame.at(208);
  utilities::fftplot(outtotal2, Fs, NumArray::scalar(11));
  frame.at(209);
  gfx::tile(6, 1, 5);
  frame.at(210);
  const NumArray zero = NumArray::scalar(0);
  // This is the output's `fft22` spectrum minus the source's, as figure 9 shows for the spectra
  // before normalisation.
  gfx::linePlot(utilities::fft22(outtotal2, Fs, zero) - utilities::fft22(sig2, Fs, zero));
  frame.at(211);
  gfx::zoomOn();
  frame.at(212);
  // The title is set last, so it lands on the current, fifth tile.
  gfx::title(text("Final results (after normalization)"));
}

}  // namespace engine::biquad_figures
