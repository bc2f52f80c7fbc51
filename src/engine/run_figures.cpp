#include "engine/run_figures.h"

#include <cmath>
#include <functional>
#include <optional>

#include "engine/run_memory.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/fft.h"
#include "utilities/dbadd.h"
#include "utilities/etc.h"
#include "utilities/fastconv.h"
#include "utilities/fftplot.h"

namespace engine {
namespace {

using rt::NumArray;

NumArray text(const char* t) { return NumArray::text(t); }

// "fontsize" 8 and the run's frequency scale on the current axes.
void frequencyAxes(const RunValues& run) {
  gfx::setProperties(gfx::currentAxes(),
                     {{"fontsize", NumArray::scalar(8)}, {"xscale", run.xscale}});
}

// "fontsize" 8 and the x range 0..end of `axis`, kept fixed.
void timeAxes(const NumArray& axis) {
  gfx::setProperties(gfx::currentAxes(), {{"fontsize", NumArray::scalar(8)},
                                          {"XLim", NumArray::row({0, axis.at(axis.numel())})},
                                          {"XLimMode", text("manual")}});
}

void fontSize8() { gfx::setProperty(gfx::currentAxes(), "fontsize", NumArray::scalar(8)); }

// The long computations of the detailed figures: convolutions and energy-time curves of signals as
// long as the source. Each is a pure function of the run's values, so they are made on all cores
// before the figures that show them, which then draw them in their order. One that cannot be made
// (memory) is left out and made again in its figure's step, where its error then arises with that
// step's line.
//
// Each envelope takes three to five times the source's memory while it is made (its transform of
// the signal's length may need scratch as large as the data, and the plan of such a transform
// holds as much again), and a convolution about three times: so they are made in rounds, not all
// at once. First the two convolutions; then their two envelopes, which share one plan (one after
// the other when a large prime factor of their length makes the transform's memory larger than
// the signal's); then the envelope of the sum of the outputs, of the same length; last, with that
// plan let go of, the envelope of the padded source, one sample longer.
struct DetailCurves {
  std::optional<NumArray> impulseEtc[2], convolution[2], convolutionEtc[2], paddedEtc, summedEtc;
};

void attempt(std::optional<NumArray>& slot, const std::function<NumArray()>& make) {
  try {
    slot = make();
  } catch (const std::exception&) {
    slot.reset();
  }
}

DetailCurves makeDetailCurves(const RunValues& run, const NumArray& padded,
                              const NumArray& summed) {
  DetailCurves c;
#pragma omp parallel
#pragma omp single
  {
    for (int k = 0; k < 2; ++k) {
#pragma omp task shared(c)
      attempt(c.convolution[k],
              [&] { return utilities::fastconv(run.impresp.rowOf(k + 1), run.sig); });
#pragma omp task shared(c)
      attempt(c.impulseEtc[k], [&] { return utilities::etc(run.impresp.rowOf(k + 1)); });
    }
#pragma omp taskwait
    const bool apart =
        c.convolution[0] && detailedFigureEnvelopesAtOnce(c.convolution[0]->numel()) < 2;
    for (int k = 0; k < 2; ++k) {
      if (!c.convolution[k]) continue;
#pragma omp task shared(c)
      attempt(c.convolutionEtc[k], [&] { return utilities::etc(*c.convolution[k]); });
      if (apart) {
#pragma omp taskwait
      }
    }
#pragma omp taskwait
    attempt(c.summedEtc, [&] { return utilities::etc(summed); });
    dsp::releaseLongTransformPlans();
    attempt(c.paddedEtc, [&] { return utilities::etc(padded); });
    dsp::releaseLongTransformPlans();
  }
  return c;
}

// A precomputed curve, or the curve made now.
NumArray made(const std::optional<NumArray>& slot, const std::function<NumArray()>& make) {
  return slot ? *slot : make();
}

// The legend texts of figures 105 to 107: Q, level (or threshold) and energies of resonance k,
// joined with nothing added between the pieces.
NumArray legendText(const RunValues& run, int k, bool withThreshold) {
  return rt::joinText({
      text(k == 1 ? "Res 1: Q =" : "Res 2: Q ="),
      rt::numberToText(NumArray::scalar(run.Q.at(k))),
      text(withThreshold ? " , Thresh =" : " , L ="),
      rt::numberToText(NumArray::scalar(withThreshold ? run.thresh.at(k) : run.peak_dip.at(k))),
      text(" ,energy ="),
      rt::numberToText(NumArray::scalar(10 * std::log10(run.totalenergyf.at(k)))),
      text(" ,early energy ="),
      rt::numberToText(NumArray::scalar(10 * std::log10(run.early_energyf.at(k)))),
  });
}

// A response moved so that its maximum lies at the threshold in dB.
NumArray atThreshold(const NumArray& response, double thresh) {
  return response + (thresh - rt::maxOf(response));
}

// A line plot whose handle is kept as `h` and echoed, then given a line width.
void echoedLine(rt::Frame& frame, int line, const NumArray& y, const char* spec, double width) {
  frame.at(line);
  const gfx::Handle h = gfx::linePlot(y, spec);
  rt::display("h", NumArray::scalar(h));
  frame.at(line + 1);
  gfx::setProperty(h, "LineWidth", NumArray::scalar(width));
}

void figure105(rt::Frame& frame, const RunValues& run, double m) {
  frame.at(230);
  gfx::selectFigure(105);
  frame.at(231);
  gfx::linePlot(run.freqrespp.rowOf(1), "r");
  frame.at(232);
  gfx::holdCurves(true);
  frame.at(233);
  gfx::linePlot(run.freqrespp.rowOf(2), "g");
  frame.at(235);
  gfx::holdCurves(false);
  frame.at(236);
  gfx::setAxisLimits({0, run.Fs.toDouble() / 2, 0, m + 30});
  frame.at(237);
  frequencyAxes(run);
  frame.at(238);
  gfx::title(text("Theoretical frequency reponses of 2 resonances"));
  frame.at(239);
  gfx::xLabel(text("Frequency"));
  frame.at(240);
  gfx::legend({legendText(run, 1, false), legendText(run, 2, false)});
}

void figure106(rt::Frame& frame, const RunValues& run, double m) {
  const NumArray r1 = run.freqrespp.rowOf(1), r2 = run.freqrespp.rowOf(2);
  const NumArray zero = NumArray::scalar(0);
  frame.at(247);
  gfx::selectFigure(106);
  frame.at(249);
  gfx::linePlot(utilities::dbadd(r1 - run.peak_dip.at(1) + run.thresh.at(1), zero), "b");
  frame.at(250);
  gfx::holdCurves(true);
  frame.at(252);
  gfx::linePlot(utilities::dbadd(r2 - run.peak_dip.at(2) + run.thresh.at(2), zero), "m");
  echoedLine(frame, 253, atThreshold(r1, run.thresh.at(1)), "b:", 2);
  echoedLine(frame, 255, atThreshold(r2, run.thresh.at(2)), "m:", 2);
  frame.at(259);
  gfx::holdCurves(false);
  frame.at(260);
  frequencyAxes(run);
  frame.at(261);
  gfx::setAxisLimits({0, run.Fs.toDouble() / 2, -90, m + 60});
  frame.at(262);
  gfx::title(text("Theoretical frequency reponses from 2 resonances, INCL THRESHOLD"));
  frame.at(263);
  gfx::xLabel(text("Frequency"));
  frame.at(264);
  gfx::legend({text("Effect of res 1 - INCL TRHESHHOLD"), text("Effect of res 2 - INCL TRHESHHOLD"),
               legendText(run, 1, true), legendText(run, 2, true)});
}

void figure107(rt::Frame& frame, const RunValues& run, double m) {
  const NumArray r1 = run.freqrespp.rowOf(1), r2 = run.freqrespp.rowOf(2);
  frame.at(269);
  gfx::selectFigure(107);
  frame.at(270);
  gfx::linePlot(run.outtotalfreq.rowOf(1) + 20.0, "r");
  frame.at(271);
  gfx::holdCurves(true);
  frame.at(272);
  gfx::linePlot(run.outtotalfreq.rowOf(2) + 20.0, "g");
  echoedLine(frame, 273, run.sigfreq.rowOf(1) + 20.0, "k", 1);
  echoedLine(frame, 275, atThreshold(r1, run.thresh.at(1)), "b:", 2);
  echoedLine(frame, 277, atThreshold(r2, run.thresh.at(2)), "m:", 2);
  frame.at(281);
  gfx::holdCurves(false);
  frame.at(282);
  frequencyAxes(run);
  frame.at(283);
  gfx::setAxisLimits({0, run.Fs.toDouble() / 2, -90, m + 80});
  frame.at(284);
  gfx::title(text("Theoretical frequency reponses OF OUTPUT from 2 resonances, INCL THRESHOLD"));
  frame.at(285);
  gfx::xLabel(text("Frequency"));
  frame.at(286);
  gfx::legend({text("Output from res 1"), text("Output from res 2"), text("Original Signal"),
               legendText(run, 1, true), legendText(run, 2, true)});
}

void figure110(rt::Frame& frame, const RunValues& run, const NumArray& timp) {
  frame.at(293);
  gfx::selectFigure(110);
  frame.at(294);
  gfx::linePlot(timp, run.impresp.rowOf(1), "r");
  frame.at(295);
  gfx::holdCurves(true);
  frame.at(296);
  gfx::linePlot(timp, run.impresp.rowOf(2), "g");
  frame.at(297);
  gfx::holdCurves(false);
  frame.at(298);
  const double peak = run.max_impresp.toDouble();
  gfx::setAxisLimits({-0.01, run.impresp_shortt.toDouble(), -1.1 * peak, 1.1 * peak});
  frame.at(302);
  fontSize8();
  frame.at(303);
  gfx::title(text("Impulse reponses of 2 resonances"));
  frame.at(304);
  gfx::legend({text("Res 1"), text("Res 2")});
  frame.at(305);
  gfx::xLabel(text("Time"));
}

// Figures 120, 122 and 123: energy-time curves and spectra of the impulse responses.
void impulseDetails(rt::Frame& frame, const RunValues& run, const NumArray& timp,
                    const DetailCurves& curves) {
  frame.at(310);
  gfx::selectFigure(120);
  frame.at(311);
  gfx::linePlot(
      timp, made(curves.impulseEtc[0], [&] { return utilities::etc(run.impresp.rowOf(1)); }), "r");
  frame.at(312);
  gfx::holdCurves(true);
  frame.at(313);
  gfx::linePlot(
      timp, made(curves.impulseEtc[1], [&] { return utilities::etc(run.impresp.rowOf(2)); }), "g");
  frame.at(317);
  gfx::holdCurves(false);
  frame.at(318);
  gfx::setAxisLimits({-0.01, run.impresp_shortt.toDouble(), -60, 100});
  frame.at(319);
  fontSize8();
  frame.at(320);
  gfx::title(text("ETC of resonances"));
  frame.at(321);
  gfx::legend({text("Res 1"), text("Res 2")});
  frame.at(322);
  gfx::xLabel(text("Time"));

  const std::vector<std::pair<std::string, NumArray>> spectrumAxes = {
      {"fontsize", NumArray::scalar(8)},
      {"XLim", NumArray::row({1, run.Fs.toDouble() / 2})},
      {"XLimMode", text("manual")},
      {"xscale", run.xscale}};
  frame.at(324);
  gfx::selectFigure(122);
  frame.at(325);
  utilities::fftplot(run.impresp.rowOf(1), run.Fs, NumArray::scalar(122), text("r"));
  frame.at(326);
  gfx::holdCurves(true);
  frame.at(327);
  utilities::fftplot(run.impresp.rowOf(2), run.Fs, NumArray::scalar(122), text("g"));
  frame.at(329);
  gfx::holdCurves(false);
  frame.at(330);
  gfx::setProperties(gfx::currentAxes(), spectrumAxes);
  frame.at(331);
  gfx::title(text("FFT of resonances (i.e. ACTUAL response - compare to Fig 105)"));
  frame.at(332);
  gfx::xLabel(text("Frequency"));
  frame.at(333);
  gfx::legend({text("Res 1"), text("Res 2")});

  frame.at(335);
  gfx::selectFigure(123);
  frame.at(336);
  utilities::fftplot(run.impresp.rowOf(1) + run.impresp.rowOf(2), run.Fs, NumArray::scalar(123),
                     text("b"));
  frame.at(337);
  gfx::setProperties(gfx::currentAxes(), spectrumAxes);
  frame.at(338);
  gfx::title(text("FFT of sum of resonances"));
  frame.at(339);
  gfx::xLabel(text("Frequency"));
}

// Figures 125 and 127: the source and its convolution with each impulse response, and their
// energy-time curves.
void convolutionDetails(rt::Frame& frame, const RunValues& run, const NumArray& padded,
                        const NumArray& timp2, const NumArray& timp3, const DetailCurves& curves) {
  frame.at(348);
  gfx::selectFigure(125);
  frame.at(349);
  gfx::tile(3, 1, 1);
  frame.at(350);
  gfx::linePlot(timp2, padded);
  frame.at(351);
  timeAxes(timp2);
  frame.at(352);
  gfx::title(text("Signal"));
  frame.at(353);
  gfx::tile(3, 1, 2);
  frame.at(354);
  const NumArray convolution1 = made(
      curves.convolution[0], [&] { return utilities::fastconv(run.impresp.rowOf(1), run.sig); });
  gfx::linePlot(timp3, convolution1, "r");
  frame.at(355);
  timeAxes(timp3);
  frame.at(356);
  gfx::title(text("Convolution of input and resonances (res 1)"));
  frame.at(357);
  gfx::tile(3, 1, 3);
  frame.at(358);
  const NumArray convolution2 = made(
      curves.convolution[1], [&] { return utilities::fastconv(run.impresp.rowOf(2), run.sig); });
  gfx::linePlot(timp3, convolution2, "g");
  frame.at(359);
  timeAxes(timp3);
  frame.at(360);
  gfx::title(text("Convolution of input and resonances (res 2)"));
  frame.at(361);
  gfx::xLabel(text("Time"));

  frame.at(370);
  gfx::selectFigure(127);
  frame.at(372);
  gfx::tile(3, 1, 1);
  frame.at(373);
  gfx::linePlot(timp2, padded);
  frame.at(374);
  timeAxes(timp2);
  frame.at(375);
  gfx::title(text("Signal"));
  frame.at(376);
  fontSize8();
  const struct {
    int line;
    const NumArray& convolution;
    const std::optional<NumArray>& etc;
    const char* spec;
    const char* title;
  } tiles[] = {
      {377, convolution1, curves.convolutionEtc[0], "r",
       "ETC of convolution of input and resonances (res 1)"},
      {386, convolution2, curves.convolutionEtc[1], "g",
       "ETC of convolution of input and resonances (res 2)"},
  };
  for (int i = 0; i < 2; ++i) {
    const int at = tiles[i].line;
    frame.at(at);
    gfx::tile(3, 1, 2 + i);
    frame.at(at + 1);
    gfx::linePlot(timp3, made(tiles[i].etc, [&] { return utilities::etc(tiles[i].convolution); }),
                  tiles[i].spec);
    frame.at(at + 2);
    timeAxes(timp3);
    frame.at(at + 3);
    gfx::holdCurves(true);
    frame.at(at + 4);
    gfx::linePlot(timp2, made(curves.paddedEtc, [&] { return utilities::etc(padded); }));
    frame.at(at + 5);
    timeAxes(timp2);
    frame.at(at + 6);
    gfx::holdCurves(false);
    frame.at(at + 8);
    gfx::title(text(tiles[i].title));
  }
  frame.at(395);
  gfx::xLabel(text("Time"));
}

void figure129(rt::Frame& frame, const std::array<NumArray, 2>& outtotal, const NumArray& padded,
               const NumArray& timp2, const NumArray& timp3) {
  frame.at(453);
  gfx::selectFigure(129);
  frame.at(454);
  gfx::tile(3, 1, 1);
  frame.at(455);
  gfx::linePlot(timp2, padded);
  frame.at(456);
  timeAxes(timp2);
  frame.at(457);
  gfx::title(text("Signal"));
  frame.at(458);
  gfx::tile(3, 1, 2);
  frame.at(459);
  gfx::linePlot(timp3, outtotal[0], "r");
  frame.at(460);
  timeAxes(timp3);
  frame.at(461);
  gfx::title(text("Convolution of input and resonance 1 - INCL THRESHOLD"));
  frame.at(462);
  gfx::tile(3, 1, 3);
  frame.at(463);
  gfx::linePlot(timp3, outtotal[1], "g");
  frame.at(464);
  timeAxes(timp3);
  frame.at(465);
  gfx::title(text("Convolution of input and resonance 2 - INCL THRESHOLD"));
  frame.at(466);
  gfx::xLabel(text("Time"));
}

void figure130(rt::Frame& frame, const NumArray& summed, const NumArray& timp3,
               const DetailCurves& curves) {
  frame.at(479);
  gfx::selectFigure(130);
  frame.at(480);
  gfx::tile(2, 1, 1);
  frame.at(481);
  gfx::linePlot(timp3, summed);
  frame.at(482);
  timeAxes(timp3);
  frame.at(483);
  gfx::title(
      text("Impulse response of Convolution of input and resonances (ALL RES.S) - INCL THRESHOLD"));
  frame.at(484);
  gfx::tile(2, 1, 2);
  frame.at(485);
  gfx::linePlot(timp3, made(curves.summedEtc, [&] { return utilities::etc(summed); }));
  frame.at(486);
  timeAxes(timp3);
  frame.at(487);
  gfx::title(text("ETC of Convolution of input and resonances (BOTH RES.S) - INCL THRESHOLD"));
  frame.at(488);
  gfx::xLabel(text("Time"));
}

}  // namespace

void drawRunFigures(rt::Frame& frame, const RunValues& run) {
  // The source followed by one impulse response's length of zeros (as long as timp2 below), and
  // the sum of the two outputs; with verbosity "High", the long curves of the detailed figures.
  const double lengthImpresp = run.length_impresp.toDouble();
  const bool detailed = run.verbosity.textEquals("High");
  NumArray padded, summed;
  DetailCurves curves;
  rt::computeAside([&] {
    padded = rt::joinRows({run.sig, NumArray::zeros(1, static_cast<int64_t>(lengthImpresp))});
    if (!detailed) return;
    summed = run.outtotal[0] + run.outtotal[1];
    curves = makeDetailCurves(run, padded, summed);
  });

  const double m = rt::maxOf(run.peak_dip);
  figure105(frame, run, m);
  figure106(frame, run, m);
  figure107(frame, run, m);

  frame.at(292);
  const NumArray timp = rt::colon(1, static_cast<double>(run.impresp.cols())) / run.Fs;
  figure110(frame, run, timp);

  frame.at(308);
  if (run.verbosity.textEquals("High")) impulseDetails(frame, run, timp, curves);

  NumArray timp2, timp3;
  rt::computeAside([&] {
    frame.at(343);
    timp2 = rt::colon(1, lengthImpresp + run.lensig.toDouble()) / run.Fs;
    frame.at(344);
    timp3 = timp2.elements(1, timp2.numel() - 1);
  });

  frame.at(346);
  if (run.verbosity.textEquals("High")) {
    convolutionDetails(frame, run, padded, timp2, timp3, curves);
  }

  figure129(frame, run.outtotal, padded, timp2, timp3);

  frame.at(477);
  if (run.verbosity.textEquals("High")) figure130(frame, summed, timp3, curves);
}

}  // namespace engine
