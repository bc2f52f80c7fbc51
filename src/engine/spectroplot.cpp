#include "engine/spectroplot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/spectrogram_levels.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/memory.h"
#include "platform/runtime/number_text.h"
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
  double nlap;
  const NumArray &plotspect, &Fs, &f0, &f1;
};

// The compression exponent and gain of every pass. Both are 1, so the compression step leaves the
// levels as they are.
constexpr double kCompr = 1, kGain = 1;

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

void runPass(rt::Frame& frame, const Pass& pass, const PassLines& at, const Settings& settings) {
  const auto& [nlap, plotspect, Fs, f0, f1] = settings;
  // The figures of the pass before keep only the grids they show, and the windows catch up with
  // what was drawn.
  gfx::settleDrawing();
  // Steps 1 to 5 in one sweep: the magnitudes, normalised to the band's strongest component, as
  // levels in dB, with their colour limits, reduced to the display grids of the figures. It runs
  // aside (compute_aside.h) while the windows repaint.
  PassLevels levels;
  rt::computeAside([&] {
    levels = passLevels(frame, at.spectrogram, at.normalise, pass.x, pass.segsize, nlap,
                        pass.ntrans, f0, f1, pass.title);
  });
  frame.at(at.compress);
  static_assert(kCompr == 1 && kGain == 1);
  frame.at(at.levels);
  frame.at(at.limits);
  const double low = levels.lowestLevel, high = 0;

  frame.at(at.timeAxis);
  const double hop = pass.segsize / nlap;
  const NumArray tt = rt::colon(pass.segsize / 2, hop, pass.end - pass.segsize / 2) / Fs;
  frame.at(at.rowAxis);
  const NumArray ff = rt::colon(1, static_cast<double>(levels.image->rows));

  const NumArray title = NumArray::text(pass.title);
  using Step = std::function<void()>;
  inLineOrder<Step>(frame, {{at.selectImage, [&] { gfx::selectFigure(pass.imageFigure); }},
                            {at.image, [&] { gfx::imageScaled(tt, ff, levels.image); }},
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
  inLineOrder<Step>(
      frame, {{at.selectMesh, [&] { gfx::selectFigure(pass.meshFigure); }},
              {at.mesh, [&] { gfx::meshSurface(tt, ff, levels.image); }},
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

// The display grids of the five passes, refused before anything is computed when the machine
// cannot hold them: each pass's figures keep the grid of the band they show (at most 2048 x 2048
// cells, whatever the length of the signal), and the largest pass makes the whole image's grid
// beside it while it runs, from a pre-emphasised copy of its signal. The pass over the impulse
// responses analyses `filterLength` samples, the others `lensig`.
void requireMemoryForThePasses(double Fs, int64_t lensig, int64_t filterLength, double nlap,
                               const NumArray& f0, const NumArray& f1) {
  double kept = 0, passing = 0;
  for (const auto& [samples, segsize] :
       {std::pair{lensig, 512.0}, std::pair{filterLength, 512.0}, std::pair{lensig, 512.0},
        std::pair{lensig, 256.0}, std::pair{lensig, 1024.0}}) {
    const auto rows = static_cast<int64_t>(std::round(Fs / segsize) * segsize / 2);
    const int64_t columns = utilities::spectrogramColumns(samples, static_cast<int64_t>(segsize),
                                                          static_cast<int64_t>(nlap));
    const PassCells cells = passCells(f0, f1, rows, columns);
    kept += static_cast<double>(cells.kept) * sizeof(double);
    passing = std::max(passing, static_cast<double>(cells.passing) * sizeof(double) +
                                    static_cast<double>(samples) * sizeof(double));
  }
  rt::requireMemory(kept + passing, "the spectrogram display");
}

// Elements 1..count of the sum of two rows.
NumArray sumOfFirst(const NumArray& a, const NumArray& b, int64_t count) {
  for (const NumArray* row : {&a, &b}) {
    if (count > row->numel()) rt::throwIndex(count, row->numel());
  }
  const std::span<const double> x = a.real(), y = b.real();
  std::vector<double> sum(static_cast<size_t>(std::max<int64_t>(count, 0)));
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = x[i] + y[i];
  return NumArray::row(std::move(sum));
}

// The body, with the sum of the outputs over their first `count` samples made by `summed`.
void spectroplotBody(const NumArray& sig, const NumArray& impresp,
                     const std::function<NumArray(int64_t)>& summedOutputs,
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
  frame.at(14);

  const Settings settings{nlap, plotspect, Fs, f0, f1};
  const double length = lensig.toDouble();

  frame.at(kLines[0].spectrogram);
  requireMemoryForThePasses(Fs.toDouble(), static_cast<int64_t>(length), impresp.cols(), nlap, f0,
                            f1);
  runPass(frame, {sig, segsize, ntrans, length, 230, 231, "Spectrogram of input signal"}, kLines[0],
          settings);

  frame.at(kLines[1].spectrogram);
  NumArray filters;
  rt::computeAside([&] { filters = impresp.rowOf(1) + impresp.rowOf(2); });
  runPass(frame,
          {filters, segsize, ntrans, static_cast<double>(impresp.cols()), 240, 241,
           "Spectrogram of combined filters (impulse resp)"},
          kLines[1], settings);

  // Passes 3 to 5: the sum of the outputs over the source's length, at three resolutions.
  frame.at(kLines[2].spectrogram);
  NumArray summed;
  rt::computeAside([&] { summed = summedOutputs(static_cast<int64_t>(length)); });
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
  // The last figures keep only the grids they show.
  gfx::settleDrawing();
}

}  // namespace

void spectroplot(const NumArray& sig, const NumArray& impresp, const NumArray& outtotal,
                 const NumArray& plotspect, const NumArray& Fs, const NumArray& lensig,
                 const NumArray& f0, const NumArray& f1) {
  const auto summed = [&](int64_t count) {
    return outtotal.rowOf(1).elements(1, count) + outtotal.rowOf(2).elements(1, count);
  };
  spectroplotBody(sig, impresp, summed, plotspect, Fs, lensig, f0, f1);
}

void spectroplot(const NumArray& sig, const NumArray& impresp,
                 const std::array<NumArray, 2>& outtotal, const NumArray& plotspect,
                 const NumArray& Fs, const NumArray& lensig, const NumArray& f0,
                 const NumArray& f1) {
  const auto summed = [&](int64_t count) { return sumOfFirst(outtotal[0], outtotal[1], count); };
  spectroplotBody(sig, impresp, summed, plotspect, Fs, lensig, f0, f1);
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
