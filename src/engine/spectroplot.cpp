#include "engine/spectroplot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/number_text.h"
#include "utilities/climits1.h"
#include "utilities/spectrogram.h"

namespace engine {
namespace {

using rt::NumArray;

// Where each statement of a pass stands in the source; the passes order their figure
// statements differently, and the error path reports these lines.
struct PassLines {
  int spectrogram, normalise, compress, levels, limits, timeAxis, rowAxis;
  int selectImage, image, imageAxes, direction, colourMap, imageXLabel, imageYLabel, imageTitle;
  int meshTest, selectMesh, mesh, colourLimits, view, meshLimits, meshXLabel, meshYLabel, meshTitle;
};

constexpr PassLines kLines[5] = {
    {20, 21, 22, 23, 25, 29, 31, 33, 34, 39, 35, 36,
     37, 38, 40, 42, 44, 45, 48, 46, 47, 49, 50, 52},
    {56, 57, 58, 59, 61, 66, 68, 70, 71, 72, 73, 74,
     75, 76, 78, 80, 81, 82, 83, 84, 85, 86, 87, 88},
    {104, 105, 106, 107, 109, 114, 116, 118, 119, 120, 121, 122,
     123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134},
    {140, 141, 142, 143, 145, 149, 151, 153, 154, 155, 156, 157,
     159, 160, 158, 161, 162, 163, 164, 165, 166, 168, 169, 167},
    {175, 176, 177, 178, 180, 184, 186, 188, 189, 190, 191, 192,
     194, 195, 193, 196, 197, 198, 199, 200, 201, 203, 204, 202},
};

struct Pass {
  const NumArray& x;  // the signal analysed
  double segsize;     // S
  double ntrans;      // T
  double end;         // E, the end of the time axis in samples
  double imageFigure, meshFigure;
  const char* title;
};

// What every pass shares.
struct Settings {
  double nlap, compr, gain;
  const NumArray &plotspect, &Fs, &f0, &f1;
};

// One figure's statements in the order of their source lines.
template <typename Step>
void inLineOrder(rt::Frame& frame, std::vector<std::pair<int, Step>> steps) {
  std::sort(steps.begin(), steps.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, step] : steps) {
    frame.at(line);
    step();
  }
}

// The largest element of rows first..last of an image (all columns), as a row number band.
double bandMaximum(const NumArray& raw, const NumArray& f0, const NumArray& f1) {
  const int64_t rows = raw.rows(), cols = raw.cols();
  const int64_t first = rt::toIndex(f0);
  const double upper = std::floor(f1.toDouble());
  if (std::isnan(upper) || upper < static_cast<double>(first)) {
    throw rt::Error("The spectrogram band from " + rt::numberToText(f0.toDouble()) + " to " +
                        rt::numberToText(f1.toDouble()) + " Hz holds no rows of the image.",
                    rt::ErrorKind::Index);
  }
  const int64_t last = rt::toIndex(upper);
  if (last > rows) rt::throwIndex2(last, 1, rows, cols);
  const std::span<const double> x = raw.real();
  double largest = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (int64_t c = 0; c < cols; ++c) {
    for (int64_t r = first - 1; r < last; ++r) {
      const double v = x[c * rows + r];
      if (!std::isnan(v) && (!any || v > largest)) largest = v;
      any = any || !std::isnan(v);
    }
  }
  return any ? largest : std::numeric_limits<double>::quiet_NaN();
}

void runPass(rt::Frame& frame, const Pass& pass, const PassLines& at, const Settings& settings) {
  const auto& [nlap, compr, gain, plotspect, Fs, f0, f1] = settings;
  frame.at(at.spectrogram);
  // Only the magnitudes are used; the smoothed display image is not made.
  NumArray raw =
      utilities::spectrogramMagnitudes(pass.x, NumArray::scalar(pass.segsize),
                                       NumArray::scalar(nlap), NumArray::scalar(pass.ntrans));
  if (raw.cols() == 0) {
    throw rt::Error("The signal of \"" + std::string(pass.title) + "\" has " +
                    std::to_string(pass.x.numel()) + " samples, fewer than one segment of " +
                    rt::numberToText(pass.segsize) + ": there is nothing to draw.");
  }

  // Normalisation to the strongest component in the band, compression and gain, levels in dB,
  // done in place: the image is the largest value of a run.
  frame.at(at.normalise);
  const double M = bandMaximum(raw, f0, f1);
  std::span<double> levels = raw.mutableReal();
  for (double& v : levels) v /= M;
  frame.at(at.compress);
  if (compr != 1.0 || gain != 1.0) {
    for (double& v : levels) v = gain * std::pow(v, compr);
  }
  frame.at(at.levels);
  for (double& v : levels) v = 20.0 * std::log10(v);

  frame.at(at.limits);
  const NumArray climits =
      utilities::climits1(raw, NumArray::scalar(-std::numeric_limits<double>::infinity()));

  frame.at(at.timeAxis);
  const double hop = pass.segsize / nlap;
  const NumArray tt = rt::colon(pass.segsize / 2, hop, pass.end - pass.segsize / 2) / Fs;
  frame.at(at.rowAxis);
  const NumArray ff = rt::colon(1, static_cast<double>(raw.rows()));

  const NumArray title = NumArray::text(pass.title);
  using Step = std::function<void()>;
  inLineOrder<Step>(frame, {{at.selectImage, [&] { gfx::selectFigure(pass.imageFigure); }},
                            {at.image, [&] { gfx::imageScaled(tt, ff, raw); }},
                            {at.imageAxes,
                             [&] {
                               gfx::setProperties(
                                   gfx::currentAxes(),
                                   {{"YLim", NumArray::row({f0.toDouble(), f1.toDouble()})},
                                    {"XLimMode", NumArray::text("manual")}});
                             }},
                            {at.direction, [] { gfx::axisDirectionXY(); }},
                            {at.colourMap, [] { gfx::colourMapJet(); }},
                            {at.imageXLabel, [] { gfx::xLabel(NumArray::text("Time")); }},
                            {at.imageYLabel, [] { gfx::yLabel(NumArray::text("Freq")); }},
                            {at.imageTitle, [&] { gfx::title(title); }}});

  frame.at(at.meshTest);
  if (plotspect.toDouble() != 1.0) return;
  const double low = climits.at(1), high = climits.at(2);
  inLineOrder<Step>(
      frame, {{at.selectMesh, [&] { gfx::selectFigure(pass.meshFigure); }},
              {at.mesh, [&] { gfx::meshSurface(tt, ff, raw); }},
              {at.colourLimits, [&] { gfx::colourLimits(low, high); }},
              {at.view, [] { gfx::view(30, 30); }},
              {at.meshLimits,
               [&] {
                 gfx::setAxisLimits({0, tt.at(tt.numel()), f0.toDouble(), f1.toDouble(), low, 30});
               }},
              {at.meshXLabel, [] { gfx::xLabel(NumArray::text("Time")); }},
              {at.meshYLabel, [] { gfx::yLabel(NumArray::text("Freq")); }},
              {at.meshTitle, [&] { gfx::title(title); }}});
}

// Columns 1..count of the sum of a 2-row matrix's rows.
NumArray sumOfRows(const NumArray& m, int64_t count) {
  return m.rowOf(1).elements(1, count) + m.rowOf(2).elements(1, count);
}

}  // namespace

void spectroplot(const NumArray& sig, const NumArray& impresp, const NumArray& outtotal,
                 const NumArray& plotspect, const NumArray& Fs, const NumArray& lensig,
                 const NumArray& f0, const NumArray& f1) {
  rt::Frame frame("spectroplot", "spectroplot");
  frame.at(10);
  const double segsize = 512;
  frame.at(11);
  const double nlap = 8;
  frame.at(12);
  const double ntrans = std::round(Fs.toDouble() / segsize);
  frame.at(13);
  const double compr = 1;
  frame.at(14);
  const double gain = 1;

  const Settings settings{nlap, compr, gain, plotspect, Fs, f0, f1};
  const double length = lensig.toDouble();

  runPass(frame, {sig, segsize, ntrans, length, 230, 231, "Spectrogram of input signal"}, kLines[0],
          settings);

  frame.at(kLines[1].spectrogram);
  const NumArray filters = impresp.rowOf(1) + impresp.rowOf(2);
  runPass(frame,
          {filters, segsize, ntrans, static_cast<double>(impresp.cols()), 240, 241,
           "Spectrogram of combined filters (impulse resp)"},
          kLines[1], settings);

  // Passes 3 to 5: the sum of the outputs over the source's length, at three resolutions.
  frame.at(kLines[2].spectrogram);
  const NumArray summed = sumOfRows(outtotal, static_cast<int64_t>(length));
  runPass(frame,
          {summed, segsize, ntrans, length, 250, 251,
           "Spectrogram of output (same res as input and impulse responses)"},
          kLines[2], settings);

  frame.at(137);
  const double segsize2 = segsize * 0.5;
  frame.at(138);
  const double ntrans2 = std::round(Fs.toDouble() / segsize2);
  runPass(frame,
          {summed, segsize2, ntrans2, length, 260, 261,
           "Spectrogram of output (.5 * freq res of input and impulse responses)"},
          kLines[3], settings);

  frame.at(172);
  const double segsize3 = segsize * 2;
  frame.at(173);
  const double ntrans3 = std::round(Fs.toDouble() / segsize3);
  runPass(frame,
          {summed, segsize3, ntrans3, length, 270, 271,
           "Spectrogram of output (2 * freq res of input and impulse responses)"},
          kLines[4], settings);
  frame.at(210);
}

const rt::Declaration spectroplotDeclaration{
    "spectroplot",
    "spectroplot",
    8,
    0,
    1,
    {"sig", "impresp", "outtotal", "plotspect", "Fs", "lensig", "f0", "f1"},
    {},
    [](rt::Invocation& call) {
      const auto& in = call.inputs;
      spectroplot(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7]);
    }};

}  // namespace engine
