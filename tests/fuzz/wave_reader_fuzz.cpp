// The WAV reader under libFuzzer. Each input is written to a file, probed, and read whole and by
// its first N frames. The reader must either give samples that make sense or refuse the file with
// an rt::Error of kind File (or OutOfMemory) whose message names the file in the program's own
// words (no text of the sample library's); a console warning (a file cut short, read whole) names
// the file too. The probe must refuse what the whole read refuses, with the same message, and
// otherwise give its frame count, channels, rate and depth, without a warning. Anything else is a
// finding: a crash, a sanitizer report, another exception, or results that disagree.
// Each finding becomes a case of tests/platform/audio/wave_reader_test.cpp. Run it with
// scripts/fuzz; make_seed_corpus.cpp writes the seeds.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/wave_reader.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"

namespace {

std::filesystem::path folder;
std::string fileName;  // the file every input is written to
std::string quotedName;
rt::ConsoleCapture* console = nullptr;  // the reader's warnings, one input's at a time

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "wave_reader_fuzz: %s\n", what.c_str());
  std::abort();
}

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The sample library's own error texts, without their full stops ("Channel count is zero").
std::vector<std::string> libraryTexts;

// The last refusal of attempt(): its message and kind.
std::string refusal;
rt::ErrorKind refusalKind = rt::ErrorKind::File;

// The reader's result, or nothing when it refused the file the way it should.
template <typename Result>
std::optional<Result> attempt(const std::function<Result()>& read) {
  try {
    return read();
  } catch (const rt::Error& error) {
    if (error.kind() != rt::ErrorKind::File && error.kind() != rt::ErrorKind::OutOfMemory) {
      finding("an error of an unexpected kind: " + error.message());
    }
    if (error.message().find(quotedName) == std::string::npos) {
      finding("an error that does not name the file: " + error.message());
    }
    for (const std::string& text : libraryTexts) {
      if (error.message().find(text) != std::string::npos) {
        finding("an error in the sample library's words: " + error.message());
      }
    }
    refusal = error.message();
    refusalKind = error.kind();
    return std::nullopt;
  }
}
std::optional<audio::WaveData> attempt(const std::function<audio::WaveData()>& read) {
  return attempt<audio::WaveData>(read);
}

void checkSamples(const audio::WaveData& wave) {
  if (!(wave.rate >= 1) || wave.rate != std::floor(wave.rate)) {
    finding("a sampling rate that is not a whole positive number");
  }
  if (wave.bits != 8 && wave.bits != 16 && wave.bits != 24 && wave.bits != 32) {
    finding("a bit depth of " + std::to_string(wave.bits));
  }
  if (wave.samples.cols() < 1) finding("samples without a channel");
  for (double v : wave.samples.real()) {
    if (!(v >= -1.0 && v < 1.0)) finding("a sample outside [-1, 1): " + std::to_string(v));
  }
}

bool sameSamples(const rt::NumArray& a, const rt::NumArray& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  const auto x = a.real(), y = b.real();
  return std::equal(x.begin(), x.end(), y.begin());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) finding("cannot make a scratch folder");
  folder = pattern;
  fileName = (folder / "input.wav").string();
  quotedName = "\"" + fileName + "\"";
  console = new rt::ConsoleCapture;  // lives as long as the process
  // Codes past the library's last have one text of their own; "No Error." is no error.
  const std::string beyond = sf_error_number(100000);
  for (int code = 1; code < 1000; ++code) {
    std::string text = sf_error_number(code);
    if (text == beyond) continue;
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    libraryTexts.push_back(text);
  }
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new file each time: rewriting a truncated file makes some file systems (ext4) flush it to
  // the disk on close, which would leave the fuzzer waiting on the disk most of the time.
  std::remove(fileName.c_str());
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) finding("cannot write " + fileName);
  if (size > 0 && std::fwrite(data, 1, size, file) != size) finding("cannot write " + fileName);
  std::fclose(file);

  console->clear();
  const std::optional<audio::WaveInfo> probed =
      attempt<audio::WaveInfo>([] { return audio::probeWave(fileName); });
  const std::string probeRefusal = probed ? "" : refusal;
  if (!console->text().empty()) finding("a warning from the probe: " + console->text());
  const std::optional<audio::WaveData> whole = attempt([] { return audio::readWave(fileName); });
  if (!whole && refusalKind == rt::ErrorKind::File && refusal != probeRefusal) {
    finding("the probe " + (probed ? "accepted" : "refused with \"" + probeRefusal + "\"") +
            " a file the reader refused with \"" + refusal + "\"");
  }
  if (whole && (!probed || probed->frames != whole->samples.rows() ||
                probed->channels != whole->samples.cols() || probed->rate != whole->rate ||
                probed->bits != whole->bits)) {
    finding("the probe disagrees with the reader" +
            (probed ? std::string() : ": it refused with \"" + probeRefusal + "\""));
  }
  if (!whole) {
    // A refused file may still be asked for its first frames; any clean outcome will do.
    attempt([] { return audio::readWave(fileName, 1); });
    return 0;
  }
  checkSamples(*whole);
  if (!console->text().empty() && console->text().find(quotedName) == std::string::npos) {
    finding("a warning that does not name the file: " + console->text());
  }
  console->clear();
  const int64_t frames = whole->samples.rows();

  // The first N frames, for N up to what the whole read gave, are those frames of the whole.
  for (const int64_t n : {int64_t{0}, frames / 2, frames}) {
    const std::optional<audio::WaveData> first =
        attempt([n] { return audio::readWave(fileName, n); });
    if (!first) finding("the first " + std::to_string(n) + " frames refused");
    checkSamples(*first);
    if (first->rate != whole->rate || first->bits != whole->bits) {
      finding("the first frames have another rate or depth");
    }
    const rt::NumArray expected =
        n == frames ? whole->samples : rt::NumArray::matrix(n, whole->samples.cols(), [&] {
          std::vector<double> kept;
          for (int64_t c = 1; c <= whole->samples.cols(); ++c) {
            for (int64_t r = 1; r <= n; ++r) kept.push_back(whole->samples.at(r, c));
          }
          return kept;
        }());
    if (!sameSamples(first->samples, expected)) {
      finding("the first " + std::to_string(n) + " frames differ from the whole file's");
    }
  }
  if (!console->text().empty()) finding("a warning for the first frames: " + console->text());
  // One frame more than the file holds is refused.
  if (attempt([frames] { return audio::readWave(fileName, frames + 1); })) {
    finding("a read of more frames than the file holds succeeded");
  }
  return 0;
}
