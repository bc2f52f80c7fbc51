// What one run computes and its figures read: the run's settings, the source signal and the
// per-resonance results (row k for resonance k).
#pragma once

#include <array>

#include "platform/runtime/num_array.h"

namespace engine {

struct RunValues {
  // Settings.
  rt::NumArray Fs, xscale, Q, peak_dip, thresh, verbosity;
  // The source.
  rt::NumArray sig;
  rt::NumArray lensig;
  // The five results of the resonance model, one row per resonance.
  rt::NumArray sigfreq = rt::NumArray::undefined("sigfreq");
  rt::NumArray freqrespp = rt::NumArray::undefined("freqrespp");
  rt::NumArray impresp = rt::NumArray::undefined("impresp");
  // The two mixed outputs, each as long as the source and an impulse response, kept as the rows
  // the model gave rather than copied into one matrix: a long source's are the run's largest
  // values, and the figures show them as they are.
  std::array<rt::NumArray, 2> outtotal = {rt::NumArray::undefined("outtotal"),
                                          rt::NumArray::undefined("outtotal")};
  rt::NumArray outtotalfreq = rt::NumArray::undefined("outtotalfreq");
  // Energies of the impulse responses (sums of squares), total and over the first NC periods.
  rt::NumArray totalenergyf = rt::NumArray::undefined("totalenergyf");
  rt::NumArray early_energyf = rt::NumArray::undefined("early_energyf");
  // The largest sample of both impulse responses, the length of one, and a tenth of its
  // duration in seconds.
  rt::NumArray max_impresp, length_impresp, impresp_shortt;
};

}  // namespace engine
