#include "engine/run_source.h"

#include <cmath>

#include "common/source_labels.h"
#include "engine/run_saving_check.h"
#include "platform/audio/wave_file_name.h"
#include "platform/audio/wave_reader.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_problems.h"
#include "platform/runtime/program_files.h"
#include "platform/signal/resample.h"
#include "utilities/pink.h"

namespace engine {
namespace {

using rt::NumArray;

// Elements from..to of `target` replaced by `values` (as many as the range holds). A range that
// reaches past the end grows a row; one that starts below 1 raises the index error.
void assignRange(NumArray& target, double from, double to, const NumArray& values) {
  const int64_t count = to >= from ? static_cast<int64_t>(std::floor(to - from)) + 1 : 0;
  if (count != values.numel()) rt::throwAssignmentDimension(values.numel(), count);
  if (count == 0) return;
  const int64_t first = rt::toIndex(from);
  for (int64_t i = 0; i < count; ++i) target.set(first + i, values.at(i + 1));
}

void badInputDialog(const char* message) {
  gfx::errorDialog(NumArray::text(message), NumArray::text("Bad Input"), NumArray::text("modal"));
}

void checkFileRate(const NumArray& Fs2, const NumArray& fo) {
  if (Fs2.toDouble() < 2.0 * rt::maxOf(fo)) {
    badInputDialog("One or both resonances is above Fs/2 of user wave file!");
  }
}

// Mixes a matrix of one column per channel down to one column: the sum of the columns over 2.
NumArray sumOfColumnsOverTwo(const NumArray& samples) {
  const int64_t rows = samples.rows(), cols = samples.cols();
  const std::span<const double> x = samples.real();
  std::vector<double> mixed(static_cast<size_t>(rows), 0.0);
  for (int64_t c = 0; c < cols; ++c) {
    for (int64_t r = 0; r < rows; ++r) mixed[r] += x[c * rows + r];
  }
  for (double& v : mixed) v /= 2.0;
  return NumArray::column(std::move(mixed));
}

// Rows from..to (all columns) of a matrix.
NumArray keepRows(const NumArray& samples, int64_t from, int64_t to) {
  const int64_t rows = samples.rows(), cols = samples.cols();
  if (to > rows) rt::throwIndex2(to, 1, rows, cols);
  const int64_t kept = to - from + 1;
  const std::span<const double> x = samples.real();
  std::vector<double> out(static_cast<size_t>(kept * cols));
  for (int64_t c = 0; c < cols; ++c) {
    std::copy_n(x.begin() + c * rows + from - 1, kept, out.begin() + c * kept);
  }
  return NumArray::matrix(kept, cols, std::move(out));
}

NumArray pinkBursts(rt::Frame& frame, const NumArray& Fs, const NumArray& lenburst,
                    NumArray& window) {
  const double rate = Fs.toDouble();
  frame.at(80);
  const NumArray L = NumArray::scalar(std::round(rate * lenburst.toDouble()));
  NumArray sig1 = utilities::pink(L, Fs);
  frame.at(81);
  NumArray sig2 = utilities::pink(L, Fs);
  frame.at(82);
  NumArray sig3 = utilities::pink(L, Fs);
  frame.at(83);
  NumArray sig4 = utilities::pink(L, Fs);

  frame.at(88);
  window = NumArray::matrix(1, sig1.numel(), std::vector<double>(sig1.numel(), 1.0));
  frame.at(89);
  const double step1 = std::round(rate / 150.0);
  // The taper: a rising ramp over step1 samples, then a falling one over the last step1 + 1
  // (the falling ramp wins where a short burst makes them overlap).
  frame.at(90);
  assignRange(window, 1, step1, rt::colon(0, 1 / step1, 1 - 1 / step1));
  frame.at(91);
  const double length = static_cast<double>(window.numel());
  assignRange(window, length - step1, length, rt::colon(1, -1 / step1, 0));
  frame.at(92);
  window.set(window.numel(), 0.0);
  frame.at(93);
  sig1 = sig1 * window;
  sig2 = sig2 * window;
  sig3 = sig3 * window;
  sig4 = sig4 * window;

  // One sample 0.3 s into each burst is set to 0, which also extends a shorter burst to 0.3 s.
  frame.at(96);
  const int64_t zeroed = rt::toIndex(std::round(3.0 * rate / 10.0));
  sig1.set(zeroed, 0.0);
  sig2.set(zeroed, 0.0);
  sig3.set(zeroed, 0.0);
  sig4.set(zeroed, 0.0);
  frame.at(97);
  const NumArray temp5 = NumArray::zeros(1, static_cast<int64_t>(std::round(rate / 3.0)));
  frame.at(99);
  NumArray sig = rt::joinRows({sig1, temp5, sig2, temp5, sig3, temp5, sig4, temp5});
  frame.at(100);
  const double sigscale = 0.2;
  frame.at(101);
  return sig * sigscale;
}

struct Excerpt {
  std::string_view label;
  const char* file;
  int64_t frames;
  int64_t firstRow, lastRow;  // 0: all rows
  bool copyFirstChannel;      // column 2 replaced by column 1
  double gain;
  int labelLine;  // the source line of the label comparison
  int line;       // the source line of the read; the rate check, mix-down, resampling follow
};

constexpr Excerpt kExcerpts[] = {
    {common::kDrumSolo, "drum_solo.wav", 900159, 147000, 469000, false, 1.0, 135, 138},
    {common::kBassSolo, "bass_solo.wav", 710000, 294000, 710000, true, 0.3, 145, 146},
    {common::kHaldorOne, "Haldor - One.wav", 825000, 0, 0, false, 0.17, 153, 154},
    {common::kOskarVennel, "OV_stereo.wav", 737580, 0, 0, false, 0.45, 161, 162},
};

// Column 2 replaced by a copy of column 1 (a one-column matrix gains the copy).
NumArray copyFirstChannel(const NumArray& samples) {
  const int64_t rows = samples.rows(), cols = std::max<int64_t>(2, samples.cols());
  std::vector<double> out = samples.realData();
  out.resize(static_cast<size_t>(rows * cols), 0.0);
  std::copy_n(out.begin(), rows, out.begin() + rows);
  return NumArray::matrix(rows, cols, std::move(out));
}

// The run's rate as a whole positive number, or none when the run cannot use it (the steps that
// read it then raise their own errors).
std::optional<int64_t> wholeRate(const NumArray& Fs) {
  if (!Fs.isNumeric() || Fs.numel() != 1 || !Fs.isReal()) return std::nullopt;
  const double rate = Fs.toDouble();
  if (!(rate >= 1 && rate <= static_cast<double>(dsp::largestResamplingFactor)) ||
      rate != std::floor(rate)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(rate);
}

// The run's shape: the source's length at the rate Fs, the file's frames and channels as read,
// and the options that decide what the run makes (read as they are; nothing is checked here).
RunShape shapeOf(const SourceSettings& settings, int64_t Fs, int64_t lensig, int64_t fileFrames,
                 int64_t fileChannels) {
  const auto isOne = [](const NumArray& flag) {
    return flag.isNumeric() && !flag.isEmpty() && flag.toDouble() == 1.0;
  };
  RunShape shape;
  shape.Fs = static_cast<double>(Fs);
  shape.lensig = lensig;
  shape.fileFrames = fileFrames;
  shape.fileChannels = fileChannels;
  shape.high = settings.verbosity.isText() && settings.verbosity.textEquals("High");
  shape.play = isOne(settings.play);
  shape.save = isOne(settings.savfiles);
  return shape;
}

std::optional<RunShape> pinkShape(const SourceSettings& settings) {
  const auto Fs = wholeRate(settings.Fs);
  if (!Fs || !settings.lenburst.isNumeric() || settings.lenburst.isEmpty()) return std::nullopt;
  const double rate = static_cast<double>(*Fs);
  const double L = std::round(rate * settings.lenburst.toDouble());
  // Bursts longer than the pink noise can be end the run in pink itself.
  if (!(L >= 0 && L <= 10 * rate - 1)) return std::nullopt;
  const double burst = std::max(L, std::round(3 * rate / 10));
  const auto lensig = static_cast<int64_t>(4 * (burst + std::round(rate / 3)));
  return shapeOf(settings, *Fs, lensig, 0, 0);
}

// A file source read over `frames` frames (all when none), of which `kept` rows are used (all
// when none). The header's refusals (not a WAV file, not a regular file, ...) are raised here.
std::optional<RunShape> fileShape(const SourceSettings& settings, const std::string& name,
                                  std::optional<int64_t> frames, std::optional<int64_t> kept) {
  const audio::WaveInfo info = audio::probeWave(name);
  const auto Fs = wholeRate(settings.Fs);
  // A file with fewer frames than the excerpt asks for is refused by the read itself.
  if (!Fs || (frames && info.frames < *frames)) return std::nullopt;
  const int64_t read = frames.value_or(info.frames);
  const auto rate = static_cast<int64_t>(info.rate);
  const int64_t lensig = dsp::resampledLength(kept.value_or(read), *Fs, rate);
  return shapeOf(settings, *Fs, lensig, read, info.channels);
}

// Rows firstRow..lastRow of an excerpt, or none for all.
std::optional<int64_t> keptRowsOf(const Excerpt& excerpt) {
  if (excerpt.firstRow == 0) return std::nullopt;
  return excerpt.lastRow - excerpt.firstRow + 1;
}

// Raises the out-of-memory error when the run cannot fit.
void planMemory(const std::optional<RunShape>& shape) {
  if (shape) requireRunMemory(*shape);
}

NumArray storedExcerpt(rt::Frame& frame, const Excerpt& excerpt, const SourceSettings& settings) {
  const NumArray &Fs = settings.Fs, &fo = settings.fo;
  // Reading and resampling run aside (compute_aside.h); the rate check's dialog between them
  // belongs to the program thread.
  frame.at(excerpt.line);
  const std::string name = rt::findProgramFile(excerpt.file);
  checkSaving(settings.path, settings.savfiles, name);
  planMemory(fileShape(settings, name, excerpt.frames, keptRowsOf(excerpt)));
  NumArray sig, Fs2;
  rt::computeAside([&] {
    audio::WaveData wave = audio::readWave(name, excerpt.frames);
    sig = wave.samples;
    if (excerpt.firstRow > 0) sig = keepRows(sig, excerpt.firstRow, excerpt.lastRow);
    if (excerpt.copyFirstChannel) sig = copyFirstChannel(sig);
    sig = sig * excerpt.gain;
    Fs2 = NumArray::scalar(wave.rate);
  });
  frame.at(excerpt.line + 1);
  checkFileRate(Fs2, fo);
  rt::computeAside([&] {
    frame.at(excerpt.line + 4);
    sig = sumOfColumnsOverTwo(sig);
    frame.at(excerpt.line + 5);
    sig = dsp::resampleRational(sig, static_cast<int64_t>(Fs.toDouble()),
                                static_cast<int64_t>(Fs2.toDouble()));
    frame.at(excerpt.line + 6);
    sig = rt::transpose(sig);
  });
  return sig;
}

NumArray userFile(rt::Frame& frame, const SourceSettings& settings) {
  const NumArray &Fs = settings.Fs, &fo = settings.fo;
  frame.at(126);
  const std::string name = settings.user_input.toUtf8();
  checkSaving(settings.path, settings.savfiles, name);
  planMemory(fileShape(settings, name, std::nullopt, std::nullopt));
  NumArray sig, Fs2;
  rt::computeAside([&] {
    audio::WaveData wave = audio::readWave(name);
    // A file without samples would only fail later, at the input figure, with an index error
    // that does not say which file was empty.
    if (wave.samples.rows() == 0) {
      throw rt::Error("The WAV file " + rt::quotedFileName(audio::waveFilePath(name)) +
                          " holds no sample frames.",
                      rt::ErrorKind::File);
    }
    sig = wave.samples;
    Fs2 = NumArray::scalar(wave.rate);
  });
  frame.at(127);
  checkFileRate(Fs2, fo);
  rt::computeAside([&] {
    frame.at(130);
    if (sig.cols() > 1) {
      frame.at(131);
      sig = sumOfColumnsOverTwo(sig);
    }
    frame.at(133);
    sig = dsp::resampleRational(sig, static_cast<int64_t>(Fs.toDouble()),
                                static_cast<int64_t>(Fs2.toDouble()));
    frame.at(134);
    sig = rt::transpose(sig);
  });
  return sig;
}

}  // namespace

Source buildSource(rt::Frame& frame, const SourceSettings& settings) {
  const NumArray& source1 = settings.source1;
  Source source;
  frame.at(78);
  if (source1.textEquals(common::kPinkNoiseBursts)) {
    frame.at(80);
    checkSaving(settings.path, settings.savfiles, "");
    planMemory(pinkShape(settings));
    rt::computeAside(
        [&] { source.sig = pinkBursts(frame, settings.Fs, settings.lenburst, source.window); });
    return source;
  }
  frame.at(125);
  if (source1.textEquals(common::kUserWaveFile)) {
    source.sig = userFile(frame, settings);
    return source;
  }
  for (const Excerpt& excerpt : kExcerpts) {
    frame.at(excerpt.labelLine);
    if (source1.textEquals(excerpt.label)) {
      source.sig = storedExcerpt(frame, excerpt, settings);
      return source;
    }
  }
  return source;  // no label matched: sig stays undefined
}

std::optional<RunShape> plannedRunShape(const std::vector<NumArray>& settings) {
  const SourceSettings source{settings[11], settings[4], settings[7],  settings[15], settings[12],
                              settings[2],  settings[6], settings[13], settings[3]};
  if (source.source1.textEquals(common::kPinkNoiseBursts)) return pinkShape(source);
  if (source.source1.textEquals(common::kUserWaveFile)) {
    return fileShape(source, source.user_input.toUtf8(), std::nullopt, std::nullopt);
  }
  for (const Excerpt& excerpt : kExcerpts) {
    if (source.source1.textEquals(excerpt.label)) {
      return fileShape(source, rt::findProgramFile(excerpt.file), excerpt.frames,
                       keptRowsOf(excerpt));
    }
  }
  return std::nullopt;
}

}  // namespace engine
