#include "engine/biquad_res2f.h"

#include <cmath>
#include <complex>
#include <vector>

#include "engine/biquad_res2f_figures.h"
#include "engine/run_playback.h"
#include "platform/audio/wave_writer.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/fft.h"
#include "utilities/conv_ola2.h"
#include "utilities/fft22.h"
#include "utilities/truphase.h"

namespace engine {
namespace {

using rt::Complex;
using rt::NumArray;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// 180 / (2 pi): half the radian-to-degree factor, so the phase figure shows -45 to 45.
constexpr double kHalfDegreesPerRadian = 28.64788975654116;

bool isOne(const NumArray& flag) { return flag.toDouble() == 1.0; }

// The analog peaking section on the angular grid w: (Wo^2 - w^2 + j 2 zeta Wo (1 + k) w) /
// (Wo^2 - w^2 + j 2 zeta Wo w).
NumArray peakingResponse(const NumArray& w, double Wo, double zeta, double k) {
  const std::span<const double> grid = w.real();
  std::vector<Complex> response(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    const double real = Wo * Wo - grid[i] * grid[i];
    const Complex numerator(real, 2.0 * zeta * Wo * (1.0 + k) * grid[i]);
    const Complex denominator(real, 2.0 * zeta * Wo * grid[i]);
    response[i] = numerator / denominator;
  }
  return NumArray::complexRow(std::move(response));
}

void body(rt::Invocation& call) {
  rt::Frame frame("biquad_res2f", "biquad_res2f");
  const NumArray& n = call.input(0);
  const NumArray& fo = call.input(1);
  const NumArray& Q = call.input(2);
  const NumArray& peak_dip = call.input(3);
  const NumArray& Fs = call.input(4);
  const NumArray& thresh = call.input(5);
  NumArray sig = call.input(6);  // the function's own copy; the caller's is not changed
  const NumArray& garbage = call.input(7);
  const NumArray& play = call.input(8);
  const NumArray& fig = call.input(9);
  NumArray gain1 = call.input(10);
  const NumArray& savfiles = call.input(11);
  const NumArray& p = call.input(12);
  const NumArray& path = call.input(13);

  // Grids: ff holds 0..Fs/2 Hz, then -Fs/2..-1 Hz (Fs + 1 points, +Fs/2 and -Fs/2 both present).
  // The axes f (0..Fs Hz) and t (seconds), and later the phase and the time axes t1 and t2, serve
  // only the diagnostic figures: they are made only when those are drawn.
  const bool drawing = isOne(fig);
  NumArray f, t;
  frame.at(13);
  if (drawing) f = rt::colon(0, Fs.toDouble());
  frame.at(14);
  const NumArray ff =
      rt::joinRows({rt::colon(0, Fs.toDouble() / 2), rt::colon(-Fs.toDouble() / 2, -1)});
  frame.at(15);
  const NumArray w = ff * kTwoPi;
  frame.at(16);
  if (drawing) {
    const NumArray tt = rt::colon(1, n.toDouble());
    frame.at(17);
    t = tt / Fs;
  }

  frame.at(20);
  const double k = std::pow(10.0, peak_dip.toDouble() / 20.0) - 1.0;
  rt::display("k", NumArray::scalar(k));
  frame.at(22);
  const double Wo = fo.toDouble() * 2.0 * kPi;
  rt::display("Wo", NumArray::scalar(Wo));
  frame.at(26);
  const double zeta = 1.0 / (2.0 * Q.toDouble());
  frame.at(28);
  // Real for Q above 0.5; imaginary below, where 1 - zeta^2 is negative.
  const Complex WnValue = Wo * std::sqrt(Complex(1.0 - zeta * zeta, 0.0));
  // A NaN Q or centre frequency gives NaN, kept real so that it reads as NaN.
  const bool isReal = WnValue.imag() == 0.0 || std::isnan(WnValue.real() + WnValue.imag());
  const NumArray Wn =
      isReal ? NumArray::scalar(WnValue.real() + WnValue.imag()) : NumArray::complexScalar(WnValue);
  rt::display("Wn", Wn);

  frame.at(34);
  const NumArray complex_freqresp = peakingResponse(w, Wo, zeta, k);
  frame.at(37);
  const NumArray freqrespp = rt::amplitudeDb(complex_freqresp);
  if (drawing) {
    frame.at(41);
    const NumArray phasresp = utilities::truphase(complex_freqresp);
    frame.at(43);
    const NumArray phasresp_degrees = phasresp * kHalfDegreesPerRadian;
    biquad_figures::response(frame, f, freqrespp, phasresp_degrees);
  }

  // The impulse response: the inverse transform of length Fs over the first Fs points of the
  // response (the last point, -1 Hz, is left out), real part, cut by round(garbage) samples.
  // The transforms and the steps over the whole source run aside (compute_aside.h) while the
  // windows repaint; the diagnostic figures between them are drawn here.
  NumArray impresp;
  rt::computeAside([&] {
    frame.at(57);
    const auto fftLength = static_cast<int64_t>(Fs.toDouble());
    const std::span<const Complex> response = complex_freqresp.complexData();
    const std::vector<Complex> impulse = dsp::inverseFft(
        response.first(std::min<size_t>(response.size(), static_cast<size_t>(fftLength))),
        fftLength);
    std::vector<double> impulseReal(impulse.size());
    for (size_t i = 0; i < impulse.size(); ++i) impulseReal[i] = impulse[i].real();
    const NumArray fullImpulse = NumArray::row(std::move(impulseReal));
    frame.at(58);
    const double kept = Fs.toDouble() - std::round(garbage.toDouble());
    impresp =
        kept >= 1 ? fullImpulse.elements(1, static_cast<int64_t>(kept)) : NumArray::zeros(1, 0);
  });

  if (drawing) biquad_figures::impulse(frame, t, impresp, Fs);

  // Filtering, level match at the resonance bin, mixing at the threshold.
  frame.at(89);
  const NumArray respeak = Wn.isComplex()
                               ? NumArray::complexScalar({std::round(WnValue.real() / kTwoPi),
                                                          std::round(WnValue.imag() / kTwoPi)})
                               : NumArray::scalar(std::round(Wn.toDouble() / kTwoPi));
  NumArray out, outfreq, sigfreq;
  double outpeak = 0, sigpeak = 0;
  rt::computeAside([&] {
    frame.at(84);
    out = utilities::conv_ola2(impresp, sig, NumArray::scalar(4.0 * impresp.numel()));
    frame.at(86);
    sig.set(out.numel(), 0.0);
    frame.at(91);
    outfreq = utilities::fft22(out, Fs, NumArray::scalar(0));
    frame.at(95);
    outpeak = outfreq.at(rt::toIndex(respeak));
    frame.at(98);
    sigfreq = utilities::fft22(sig, Fs, NumArray::scalar(0));
    frame.at(99);
    sigpeak = sigfreq.at(rt::toIndex(respeak));
  });

  if (drawing) biquad_figures::spectra(frame, sigfreq, outfreq);

  NumArray outfreq2;
  rt::computeAside([&] {
    frame.at(116);
    const double match = std::pow(10.0, (sigpeak - outpeak) / 20.0);
    for (double& v : out.mutableReal()) v *= match;
    frame.at(117);
    outfreq2 = utilities::fft22(out, Fs, NumArray::scalar(0));
  });

  if (drawing) biquad_figures::normalisedSpectra(frame, sigfreq, outfreq2, respeak);

  NumArray outtotal, outtotalfreq;
  rt::computeAside([&] {
    frame.at(131);
    outtotal = out * std::pow(10.0, thresh.toDouble() / 20.0) + sig;
    out = NumArray();  // the filtered signal is not needed any more; long sources are large
    frame.at(132);
    outtotalfreq = utilities::fft22(outtotal, Fs, NumArray::scalar(0));
  });

  if (drawing) biquad_figures::outputSpectra(frame, f, sigfreq, outtotalfreq, Fs, thresh);

  NumArray t1, t2;
  if (drawing) {
    frame.at(148);
    const NumArray tt = rt::colon(1, static_cast<double>(sig.numel() + outtotal.numel()));
    frame.at(149);
    t = tt / Fs;
    frame.at(150);
    t1 = t.elements(1, sig.numel());
    frame.at(151);
    t2 = t.elements(1, outtotal.numel());
    biquad_figures::signals(frame, t1, sig, t2, outtotal);
  }

  frame.at(176);
  NumArray sig2 = sig;
  frame.at(182);
  NumArray outtotal2 = outtotal;

  if (drawing) biquad_figures::finalResults(frame, t1, t2, sig2, outtotal2, Fs);

  // Playback: result and source twice in turn, the result first, each followed by 0.5 s of
  // silence, at 0.4 times the playback gain. The files below are written after it, so they
  // hold the scaled signals when playing (also when the sound device failed: the run goes on).
  frame.at(216);
  if (isOne(play)) {
    frame.at(218);
    const NumArray temp = NumArray::zeros(1, static_cast<int64_t>(std::floor(Fs.toDouble() / 2)));
    frame.at(221);
    gain1 = gain1 * 0.4;
    frame.at(223);
    sig2 = sig2 * gain1;
    frame.at(224);
    outtotal2 = outtotal2 * gain1;
    frame.at(226);
    const NumArray temp2 = rt::joinRows({outtotal2, temp, sig2, temp, outtotal2, temp, sig2, temp});
    frame.at(229);
    RunPlayback::play(temp2, Fs.toDouble());
  }

  frame.at(238);
  if (isOne(savfiles)) {
    frame.at(239);
    const std::string resultFile =
        rt::joinText({path, NumArray::text("\\res"), rt::numberToText(p), NumArray::text("out")})
            .toUtf8();
    frame.at(240);
    const std::string inputFile = rt::joinText({path, NumArray::text("\\input")}).toUtf8();
    rt::computeAside([&] {
      frame.at(239);
      audio::writeWave(outtotal2, Fs.toDouble(), resultFile);
      frame.at(240);
      audio::writeWave(sig2, Fs.toDouble(), inputFile);
    });
  }

  call.results[0] = sigfreq;
  call.results[1] = freqrespp;
  call.results[2] = impresp;
  call.results[3] = outtotal;
  call.results[4] = outtotalfreq;
}

}  // namespace

const rt::Declaration biquad_res2fDeclaration{
    "biquad_res2f",
    "biquad_res2f",
    14,
    5,
    7,
    {"n", "fo", "Q", "peak_dip", "Fs", "thresh", "sig", "garbage", "play", "fig", "gain1",
     "savfiles", "p", "path"},
    {"sigfreq", "freqrespp", "impresp", "outtotal", "outtotalfreq"},
    body};

}  // namespace engine
