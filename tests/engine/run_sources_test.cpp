// The source of a run checked by value on figure 100, which draws it whole: the pink bursts with
// their taper, zeroed sample, gaps and scale under a seeded generator, and user files and stored
// excerpts written by the test at the run's rate (so no resampling blurs them) with contents that
// tell every row and channel apart.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/figure_table.h"
#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/signal/uniform.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"
#include "utilities/pink.h"

namespace {

using engine_test::Curve;
using engine_test::elementNumbers;
using engine_test::RunSettings;
using std::vector;

// A run at `Fs` on `source1` with both resonances low enough for the rate of every file here.
RunSettings runOn(const std::string& source1, double Fs) {
  RunSettings run;
  run.source1 = source1;
  run.Fs = Fs;
  run.fo = {100, 200};
  return run;
}

// Figure 100 shows `sig` against its sample numbers (and the taper of one burst at 0.3), with
// its texts and limits.
void expectInputFigure(const RunSettings& run, const vector<double>& sig,
                       const vector<double>& taper) {
  const bool pink = !taper.empty();
  const double top = *std::max_element(sig.begin(), sig.end());
  engine_test::Panel panel{
      .title =
          pink ? "Input Signal: pink noise bursts (start/stop transients tapered)" : "Input Signal",
      .xLabel = "Samples at " + std::to_string(static_cast<int>(run.Fs)) + " samples/s",
      .xLim = {{0, static_cast<double>(sig.size())}},
      .yLim = {{-2 * top, 2 * top}},
      .curves = {{"", elementNumbers(sig.size()), sig}}};
  if (pink) {
    vector<double> shown = taper;
    for (double& v : shown) v *= 0.3;
    panel.curves.push_back(Curve{"R", elementNumbers(taper.size()), shown});
  }
  engine_test::expectFigure({100, {panel}});
}

class RunSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }
  rt::ConsoleCapture console;
  test_support::ScratchFolder folder;
};

TEST_F(RunSourcesTest, PinkBurstsAreTaperedZeroedSpacedAndScaled) {
  struct Case {
    double Fs;
    int L;  // round(Fs lenburst)
  } cases[] = {
      {1024, 512},  // the zeroed sample (307) inside the burst
      {1024, 102},  // shorter than 0.3 s: extended with zeros to 307 samples
      {1024, 10},   // shorter than two ramps (step1 = 7): the falling one wins
      {4096, 205},  // step1 = 27, extended to 1229 samples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Fs) + " Hz, bursts of " + std::to_string(c.L));
    gfx::resetModel();
    RunSettings run = runOn("Pink noise bursts", c.Fs);
    run.lenburst = c.L / c.Fs;
    const uint64_t seed = 20 + c.L;
    vector<vector<double>> bursts;
    {
      dsp::UniformSeedForTests generator(seed);
      for (int b = 0; b < 4; ++b) {
        bursts.push_back(
            utilities::pink(rt::NumArray::scalar(c.L), rt::NumArray::scalar(c.Fs)).realData());
      }
    }
    {
      dsp::UniformSeedForTests generator(seed);
      run.run();
    }

    // The taper: 0, 1/step1, ... up over the first step1 samples; down from 1 to 0 over the last
    // step1 + 1, written second; the last sample 0.
    const int step1 = static_cast<int>(std::round(c.Fs / 150));
    vector<double> taper(c.L, 1.0);
    for (int i = 1; i <= step1; ++i) taper[i - 1] = (i - 1.0) / step1;
    for (int i = c.L - step1; i <= c.L; ++i) taper[i - 1] = double(c.L - i) / step1;
    const int zeroed = static_cast<int>(std::round(0.3 * c.Fs));
    const int gap = static_cast<int>(std::round(c.Fs / 3));
    vector<double> sig;
    for (const vector<double>& burst : bursts) {
      vector<double> part(std::max(c.L, zeroed), 0.0);
      for (int i = 0; i < c.L; ++i) part[i] = burst[i] * taper[i] * 0.2;
      part[zeroed - 1] = 0;
      sig.insert(sig.end(), part.begin(), part.end());
      sig.insert(sig.end(), gap, 0.0);
    }
    expectInputFigure(run, sig, taper);
  }
}

// Channel c (from 0) of row r (from 1) of the files below: a ramp of a different slope per
// channel, in whole 16-bit steps, so that a row or channel taken for another shows; each crosses
// 0 within its first few thousand rows.
double sampleOf(int channel, int64_t row) {
  const int64_t slope = 2 * channel + 1, start = 1000 * (channel + 1);
  return static_cast<double>((row * slope + 32760 - start) % 65521 - 32760) / 32767;
}

// A 16-bit file of `frames` frames at `rate`; gives the frames as the file holds them
// (channels interleaved, full scale 1).
vector<double> writeRamps(const std::string& file, int channels, int64_t frames, int rate) {
  vector<double> interleaved(static_cast<size_t>(frames * channels));
  for (int64_t r = 1; r <= frames; ++r) {
    for (int c = 0; c < channels; ++c) interleaved[(r - 1) * channels + c] = sampleOf(c, r);
  }
  test_support::writeWaveSamples(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate,
                                 interleaved);
  return test_support::readWaveSamples(file);
}

TEST_F(RunSourcesTest, UserFilesOfOneAndThreeChannels) {
  for (int channels : {1, 3}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    gfx::resetModel();
    const std::string file = folder / ("take" + std::to_string(channels) + ".wav");
    const vector<double> frames = writeRamps(file, channels, 3000, 1024);
    // One channel as it is; more: the sum of the channels over 2.
    vector<double> sig(3000);
    for (size_t r = 0; r < sig.size(); ++r) {
      double mixed = 0;
      for (int c = 0; c < channels; ++c) mixed += frames[r * channels + c];
      sig[r] = channels == 1 ? mixed : mixed / 2;
    }
    RunSettings run = runOn("User wave file", 1024);
    run.user_input = file;
    run.run();
    expectInputFigure(run, sig, {});
  }
}

// The stored excerpts, replaced by files of the same names and frame counts at the run's rate,
// of one, two or three channels (a user may put recordings of their own in their place).
struct Excerpt {
  const char* label;
  const char* file;
  int64_t frames, firstRow, lastRow;  // the rows kept
  bool copyFirstChannel;              // column 2 replaced by a copy of column 1
  double gain;
  int channels;
};

void PrintTo(const Excerpt& e, std::ostream* out) { *out << e.label << ", " << e.channels; }

const Excerpt kExcerpts[] = {
    {"Drum solo", "drum_solo.wav", 900159, 147000, 469000, false, 1, 2},
    {"Bass solo", "bass_solo.wav", 710000, 294000, 710000, true, 0.3, 2},
    {"Bass solo", "bass_solo.wav", 710000, 294000, 710000, true, 0.3, 1},
    {"Haldor - One", "Haldor - One.wav", 825000, 1, 825000, false, 0.17, 3},
    {"Oskar Vennel", "OV_stereo.wav", 737580, 1, 737580, false, 0.45, 1},
};

class StoredExcerptTest : public RunSourcesTest, public ::testing::WithParamInterface<Excerpt> {};

TEST_P(StoredExcerptTest, KeepsItsRowsChannelRuleAndGain) {
  const Excerpt& e = GetParam();
  // The excerpts are read by relative name from the working folder.
  struct WorkingFolder {
    std::filesystem::path before = std::filesystem::current_path();
    explicit WorkingFolder(const std::filesystem::path& path) {
      std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(before); }
  } working(folder.path());
  const vector<double> frames = writeRamps(e.file, e.channels, e.frames, 1024);
  // The kept rows, the channel rule, the gain, then the sum of the columns over 2 whatever their
  // number.
  vector<double> sig;
  for (int64_t r = e.firstRow; r <= e.lastRow; ++r) {
    const double* row = frames.data() + (r - 1) * e.channels;
    double mixed = 0;
    for (int c = 0; c < std::max(e.channels, e.copyFirstChannel ? 2 : 1); ++c) {
      mixed += e.gain * row[e.copyFirstChannel && c == 1 ? 0 : c];
    }
    sig.push_back(mixed / 2);
  }
  RunSettings run = runOn(e.label, 1024);
  const std::optional<rt::Error> error = engine_test::errorOf([&] { run.run(); });
  ASSERT_FALSE(error) << error->message();
  expectInputFigure(run, sig, {});
}

INSTANTIATE_TEST_SUITE_P(OneTwoAndThreeChannels, StoredExcerptTest, ::testing::ValuesIn(kExcerpts));

}  // namespace
