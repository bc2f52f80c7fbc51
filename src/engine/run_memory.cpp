#include "engine/run_memory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/runtime/memory.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/fft.h"

namespace engine {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// What a run holds whatever the source's length, measured (bench/high_run_bench): the figures'
// windows with their drawing buffers, the transforms' plans for one second and the threads'
// workspaces; during the spectrograms also their display grids (each at most 2048 by 2048 cells,
// kept by the figures of every pass, beside the whole-image grid of the pass being made).
constexpr double kFixedLow = 50 * kMiB;
constexpr double kFixedDetailedFigures = 220 * kMiB;
constexpr double kFixedSpectrograms = 390 * kMiB;

}  // namespace

// The peak is that of the step that holds the most, counted in signals as long as the source
// (8 bytes per sample): n for the source itself, N = n + m - 1 for the outputs and everything
// convolved with the impulse response (m = Fs - round(Fs/20) samples).
int detailedFigureEnvelopesAtOnce(int64_t length) {
  return dsp::transformMemory(length).largePrime ? 1 : 2;
}

double runPeakBytes(const RunShape& shape) {
  const double n = static_cast<double>(shape.lensig);
  const double m = shape.Fs - std::round(shape.Fs / 20);
  const double N = n + m - 1;
  const double F = static_cast<double>(shape.fileFrames);
  const double C = static_cast<double>(shape.fileChannels);

  // Reading a file: its samples, a mixed-down copy when it has several channels, and the source
  // at the run's rate with its transposed copy (the stored excerpts copy the rows they keep, at
  // most twice, before that).
  const double source = F * C + (C > 1 ? F : 0) + F * C + 2 * n;
  // A resonance pass: the source and the first pass's output beside the model's own copy of the
  // source, its filtered signal, the scaled one and the mixed output; playing adds the two played
  // copies and the sequence played (four times the output).
  const double pass = shape.play ? 10 * N : 6 * N;
  if (!shape.high) {
    // Figure 129: the padded source and its two time axes beside the source and the outputs; the
    // combined file adds the outputs' sum and mean.
    const double figures = 6 * N + (shape.save ? 2 * N : 0);
    return 8 * std::max({source, pass, figures}) + kFixedLow;
  }
  // The detailed figures: the source, the two outputs, the padded source and the sum of the
  // outputs and the two convolutions (seven signals), three more made so far or being made (the
  // envelopes: each a signal and its complex analytic signal), and the transforms of the
  // envelopes (of the convolutions' length, or one sample longer for the padded source) with
  // their plan and the scratch of each that runs at once (detailedFigureEnvelopesAtOnce).
  const auto n1 = static_cast<int64_t>(N);
  const dsp::TransformMemory envelope = dsp::transformMemory(n1);
  const dsp::TransformMemory padded = dsp::transformMemory(n1 + 1);
  const double transforms =
      std::max(envelope.plan + detailedFigureEnvelopesAtOnce(n1) * envelope.scratch,
               padded.plan + padded.scratch);
  const double figures = 13 * N + transforms / 8;
  // The spectrograms: what the figures keep (eleven signals), the sum of the outputs again and
  // the pass's own two copies of its signal.
  const double spectrograms = 14 * N;
  return std::max({8 * std::max({source, pass, figures}) + kFixedDetailedFigures,
                   8 * spectrograms + kFixedSpectrograms});
}

void requireRunMemory(const RunShape& shape) {
  const double seconds = static_cast<double>(shape.lensig) / shape.Fs;
  char length[32];
  const auto end =
      std::to_chars(length, length + sizeof length, seconds, std::chars_format::fixed, 1);
  rt::requireMemory(runPeakBytes(shape), "this run of " + std::string(length, end.ptr) +
                                             " s of source at " + rt::numberToText(shape.Fs) +
                                             " Hz");
}

}  // namespace engine
