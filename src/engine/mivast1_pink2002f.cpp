/*
 * Runs the two-resonance auralization end to end. It checks Fs and f1 against the resonance
 * frequencies, builds the source signal, then calls the resonance model once per resonance through
 * its argument-list entry. Each pass's five results are stored as row 1 or 2 of the run's values.
 * From those rows it derives each resonance's total and early energy and the impulse-response
 * measures the figures use. It then draws the run figures, optionally writes the mean of the two
 * outputs as a WAV file, and with verbosity "High" draws the spectrograms. Scoped guards made at
 * the start do their work when the run ends, also when it ends in an error.
 */
#include "engine/mivast1_pink2002f.h"

#include <cmath>

#include "common/source_labels.h"
#include "engine/biquad_res2f.h"
#include "engine/run_data_warnings.h"
#include "engine/run_figures.h"
#include "engine/run_playback.h"
#include "engine/run_source.h"
#include "engine/run_values.h"
#include "engine/spectroplot.h"
#include "platform/audio/wave_writer.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/fft.h"

namespace engine {
namespace {

using rt::NumArray;

// The test is exact equality, so only a value of exactly 1 switches a flag on; 2 or 0.999 count as
// off.
bool isOne(const NumArray& flag) { return flag.toDouble() == 1.0; }

void badInputDialog(const char* message) {
  gfx::errorDialog(NumArray::text(message), NumArray::text("Bad Input"), NumArray::text("modal"));
}

// The sum of the squares of samples 1..last of a row (1..last is empty when last is below 1).
double energyOfFirst(const NumArray& row, double last) {
  if (std::isnan(last) || std::isinf(last)) rt::toIndex(last);  // raises the index error
  // A `last` below 1 selects no samples, so the energy is 0. For example, NC·Fs/fo rounds to 0
  // only when fo exceeds 4·Fs.
  if (last < 1) return 0.0;
  const int64_t count = static_cast<int64_t>(last);
  // Asking for more samples than the row holds raises the same index error as an out-of-range
  // index. For example, last = 44100 on a 41895-sample row raises it.
  if (count > row.numel()) rt::throwIndex(count, row.numel());
  double energy = 0.0;
  for (double v : row.real().first(static_cast<size_t>(count))) energy += v * v;
  return energy;
}

double energy(const NumArray& row) { return energyOfFirst(row, static_cast<double>(row.numel())); }

// One resonance pass through the model's argument-list entry; its results become row k.
void resonancePass(RunValues& run, int k, const std::vector<NumArray>& inputs) {
  // The function value is built once, on the first pass, and reused by every later pass and run.
  static const NumArray model = rt::functionValueOf(biquad_res2fDeclaration);
  // Five results are requested, and they come back in the model's result order: sigfreq,
  // freqrespp, impresp, outtotal, outtotalfreq.
  const std::vector<NumArray> results = rt::callFunctionValue(model, 5, inputs);
  run.sigfreq.setRow(k, results[0]);
  run.freqrespp.setRow(k, results[1]);
  run.impresp.setRow(k, results[2]);
  // A row of another length could not join the matrix the rows stand for.
  if (k == 2 && results[3].numel() != run.outtotal[0].numel()) {
    rt::throwAssignmentDimension(results[3].numel(), run.outtotal[0].numel());
  }
  // Both passes use the same source and equal `garbage`, so their impulse responses, and therefore
  // their outputs, normally have the same length.
  run.outtotal[static_cast<size_t>(k - 1)] = results[3];
  run.outtotalfreq.setRow(k, results[4]);
}

void inputFigure(rt::Frame& frame, const RunValues& run, const NumArray& source1,
                 const Source& source) {
  frame.at(174);
  const double maxsig = rt::maxOf(run.sig);
  frame.at(176);
  gfx::selectFigure(100);
  frame.at(177);
  gfx::linePlot(run.sig);
  frame.at(178);
  const bool pink = source1.textEquals(common::kPinkNoiseBursts);
  if (pink) {
    frame.at(179);
    gfx::holdCurves(true);
    frame.at(180);
    // For pink bursts, the burst window is scaled to 0.3 and overlaid in red on the signal.
    gfx::linePlot(source.window * 0.3, "R");
    frame.at(181);
    gfx::holdCurves(false);
  }
  frame.at(183);
  gfx::xLabel(rt::joinText(
      {NumArray::text("Samples at "), rt::numberToText(run.Fs), NumArray::text(" samples/s")}));
  frame.at(184);
  if (pink) {
    frame.at(185);
    gfx::title(NumArray::text("Input Signal: pink noise bursts (start/stop transients tapered)"));
  } else {
    frame.at(187);
    gfx::title(NumArray::text("Input Signal"));
  }
  frame.at(189);
  // The x range spans the source's sample count, and the y range is twice the signal's maximum on
  // each side.
  gfx::setAxisLimits({0, run.lensig.toDouble(), -2 * maxsig, 2 * maxsig});
  frame.at(190);
  gfx::setProperty(gfx::currentAxes(), "fontsize", NumArray::scalar(10));
}

}  // namespace

void mivast1_pink2002f(const NumArray& f0, const NumArray& f1, const NumArray& path,
                       const NumArray& play, const NumArray& Fs, const NumArray& xscale,
                       const NumArray& savfiles, const NumArray& fo, const NumArray& Q,
                       const NumArray& peak_dip, const NumArray& thresh, const NumArray& source1,
                       const NumArray& user_input, const NumArray& verbosity,
                       const NumArray& plotspect, const NumArray& lenburst, const NumArray& gain1) {
  rt::Frame frame("mivast1_pink2002f", "mivast1_pink2002f");
  // A sound device that fails is reported once in a run; the next run tries it afresh.
  const RunPlayback playback;
  // The plans of a long source's transforms hold about as much memory as the source: let go of
  // them when the run ends.
  const struct LongPlansReleased {
    // Guards are destroyed in reverse order. This one is declared between `playback` and
    // `dataWarnings`, so the plans are released after the warning dialog and before playback is
    // reset.
    ~LongPlansReleased() { dsp::releaseLongTransformPlans(); }
  } releasePlans;
  // What the run finds wrong with the user's data is listed in one dialog when it ends.
  const RunDataWarnings dataWarnings;

  // Checks: each opens a dialog and the run goes on.
  frame.at(5);
  // For example, with fo = [1000 8000], any Fs below 20000 opens the dialog.
  if (Fs.toDouble() < 2.5 * rt::maxOf(fo)) {
    frame.at(6);
    badInputDialog("Increase Fs!");
  }
  frame.at(10);
  // With the same fo, any f1 below 9600 opens the dialog.
  if (f1.toDouble() < 1.2 * rt::maxOf(fo)) {
    frame.at(11);
    badInputDialog("Increase Min Frequency (spectrogram) to see both resonances!");
  }

  // Fixed settings of every run.
  frame.at(19);
  // A `fig` of 0 keeps the model from drawing any of its own figures.
  const NumArray fig = NumArray::scalar(0);
  frame.at(21);
  // NC is the number of periods of each resonance frequency counted as early energy.
  const NumArray NC = NumArray::scalar(2);
  rt::display("NC", NC);
  frame.at(24);
  // The model's `n` is Fs + 1, the number of points on its 1 Hz grid.
  const NumArray n = Fs + 1.0;
  frame.at(48);
  rt::display("N", NumArray::scalar(2));
  frame.at(60);
  NumArray garbage = NumArray::undefined("garbage");
  // For example, Fs = 44100 gives 2205 for each resonance, so each impulse response has 44100 −
  // 2205 = 41895 samples.
  garbage.set(1, std::round(Fs.toDouble() / 20));
  frame.at(74);
  garbage.set(2, std::round(Fs.toDouble() / 20));

  const Source source =
      buildSource(frame, {source1, Fs, fo, lenburst, user_input, path, savfiles, verbosity, play});

  RunValues run;
  run.Fs = Fs;
  run.xscale = xscale;
  run.Q = Q;
  run.peak_dip = peak_dip;
  run.thresh = thresh;
  run.verbosity = verbosity;
  run.sig = source.sig;

  frame.at(172);
  run.lensig = NumArray::scalar(static_cast<double>(run.sig.numel()));
  inputFigure(frame, run, source1, source);

  const NumArray message = NumArray::text("MODIFIED...ORIGINAL...MODIFIED...ORIGINAL...");
  // The order of this list must match the model's 14-input argument list. Index k picks the kth
  // element of each two-resonance row, counting from 1.
  auto passInputs = [&](int k) {
    return std::vector<NumArray>{n,
                                 NumArray::scalar(fo.at(k)),
                                 NumArray::scalar(Q.at(k)),
                                 NumArray::scalar(peak_dip.at(k)),
                                 Fs,
                                 NumArray::scalar(thresh.at(k)),
                                 run.sig,
                                 NumArray::scalar(garbage.at(k)),
                                 play,
                                 fig,
                                 gain1,
                                 savfiles,
                                 NumArray::scalar(k),
                                 path};
  };

  // Pass 1: the announcement stands until after the energies.
  gfx::Handle hh = 0;
  frame.at(195);
  if (isOne(play)) {
    frame.at(196);
    hh = gfx::helpDialog(message, NumArray::text("AURALIZING RESONANCE 1"));
  }
  frame.at(201);
  resonancePass(run, 1, passInputs(1));
  frame.at(202);
  run.totalenergyf.set(1, energy(run.impresp.rowOf(1)));
  frame.at(204);
  run.early_energyf.set(
      1, energyOfFirst(run.impresp.rowOf(1), std::round(NC.toDouble() * Fs.toDouble() / fo.at(1))));
  frame.at(205);
  if (isOne(play)) {
    frame.at(206);
    gfx::closeWindow(hh);
  }

  // Pass 2: the announcement is closed before the energies.
  frame.at(211);
  if (isOne(play)) {
    frame.at(212);
    hh = gfx::helpDialog(message, NumArray::text("AURALIZING RESONANCE 2"));
  }
  frame.at(214);
  resonancePass(run, 2, passInputs(2));
  frame.at(215);
  if (isOne(play)) {
    frame.at(216);
    gfx::closeWindow(hh);
  }
  frame.at(219);
  run.totalenergyf.set(2, energy(run.impresp.rowOf(2)));
  frame.at(220);
  run.early_energyf.set(
      2, energyOfFirst(run.impresp.rowOf(2), std::round(NC.toDouble() * Fs.toDouble() / fo.at(2))));

  frame.at(224);
  // This is the maximum over both impulse responses together; figure 110 uses it to scale its y
  // range.
  run.max_impresp = NumArray::scalar(rt::maxOf(run.impresp));
  frame.at(225);
  run.length_impresp = NumArray::scalar(static_cast<double>(run.impresp.cols()));
  frame.at(227);
  // This is a tenth of the impulse response's duration in seconds. For example, 41895 / 44100 / 10
  // ≈ 0.095 s, which sets the time limit of figures 110 and 120.
  run.impresp_shortt = run.length_impresp / Fs / 10.0;

  // The figures read the energies and measures set above, so this call must follow both passes.
  drawRunFigures(frame, run);

  frame.at(498);
  if (isOne(savfiles)) {
    frame.at(499);
    const std::string file = rt::joinText({path, NumArray::text("\\res1_and_2_out")}).toUtf8();
    rt::computeAside(
        [&] { audio::writeWave((run.outtotal[0] + run.outtotal[1]) / 2.0, Fs.toDouble(), file); });
  }

  frame.at(503);
  // The comparison is with the exact text "High"; any other verbosity skips the spectrograms.
  if (verbosity.textEquals("High")) {
    frame.at(504);
    spectroplot(run.sig, run.impresp, run.outtotal, plotspect, Fs, run.lensig, f0, f1);
  }
}

const rt::Declaration mivast1_pink2002fDeclaration{
    "mivast1_pink2002f",
    "mivast1_pink2002f",
    17,
    0,
    1,
    {"f0", "f1", "path", "play", "Fs", "xscale", "savfiles", "fo", "Q", "peak_dip", "thresh",
     "source1", "user_input", "verbosity", "plotspect", "lenburst", "gain1"},
    {},
    [](rt::Invocation& call) {
      // The inputs are forwarded in the declared order, from f0 at index 0 to gain1 at index 16.
      const auto& in = call.inputs;
      mivast1_pink2002f(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8], in[9],
                        in[10], in[11], in[12], in[13], in[14], in[15], in[16]);
    }};

}  // namespace engine
