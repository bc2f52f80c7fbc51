// What the benchmarks of whole runs share: the music-like user files, a run's settings as the run
// handler hands them to the engine, a child process per case, and the timer that finds the
// longest interval between two turns of the event loop.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/graphics/describe.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/num_array.h"
#include "platform/signal/resample.h"

namespace bench_runs {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFileRate = 48000;

inline fs::path shareFolder() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "share";
}

inline double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// `length` seconds of the ensemble excerpt mixed to one channel, resampled to 48000 Hz and
// repeated, as a 16-bit file (made once).
inline fs::path musicFile(double length) {
  const fs::path file = fs::temp_directory_path() / "tavrin-bench-sources" /
                        ("music-" + std::to_string(static_cast<int>(length)) + "s.wav");
  if (fs::exists(file)) return file;
  fs::create_directories(file.parent_path());
  const audio::WaveData wave = audio::readWave((shareFolder() / "Haldor - One.wav").string());
  std::vector<double> mono(static_cast<size_t>(wave.samples.rows()));
  for (int64_t r = 1; r <= wave.samples.rows(); ++r) {
    mono[static_cast<size_t>(r - 1)] = (wave.samples.at(r, 1) + wave.samples.at(r, 2)) / 2;
  }
  const rt::NumArray piece = dsp::resampleRational(rt::NumArray::column(std::move(mono)),
                                                   static_cast<int64_t>(kFileRate), 44100);
  const auto total = static_cast<size_t>(length * kFileRate);
  const std::span<const double> source = piece.real();
  std::vector<double> repeated(total);
  for (size_t i = 0; i < total; ++i) repeated[i] = source[i % source.size()];
  const fs::path partial = file.string() + ".partial";
  audio::writeWave(rt::NumArray::row(std::move(repeated)), kFileRate, partial.string());
  fs::rename(partial, file);
  return file;
}

struct Case {
  const char* name;
  const char* source;  // a source label
  double fileSeconds;  // the user file's length (0: a stored excerpt)
  double rate;         // the run's sampling rate
  const char* verbosity;
  double f1;      // the upper end of the spectrogram band
  double meshes;  // the spectrogram-plot flag
};

// The engine's inputs for a run of `c` with play and save off.
inline std::vector<rt::NumArray> runSettings(const Case& c, const std::string& userFile) {
  using rt::NumArray;
  return {NumArray::scalar(20),     NumArray::scalar(c.f1),      NumArray::text("."),
          NumArray::scalar(0),      NumArray::scalar(c.rate),    NumArray::text("Linear"),
          NumArray::scalar(0),      NumArray::row({500, 1500}),  NumArray::row({5, 10}),
          NumArray::row({10, 6}),   NumArray::row({-20, -20}),   NumArray::text(c.source),
          NumArray::text(userFile), NumArray::text(c.verbosity), NumArray::scalar(c.meshes),
          NumArray::scalar(0.5),    NumArray::scalar(1)};
}

// `work` done in a child process of its own, so that each case starts with a fresh heap, Qt
// application and set of windows; what it gives back comes through a pipe. An exception in `work`
// is printed and gives back a T made by default; none when the child ended without an answer
// (it crashed).
template <class T>
std::optional<T> inChildProcess(const std::function<T()>& work) {
  static_assert(std::is_trivially_copyable_v<T>, "the answer crosses a pipe as bytes");
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(channel[0]);
    T answer{};
    try {
      answer = work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
    }
    const auto* bytes = reinterpret_cast<const char*>(&answer);
    size_t done = 0;
    while (done < sizeof answer) {
      const ssize_t n = write(channel[1], bytes + done, sizeof answer - done);
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  T answer{};
  auto* bytes = reinterpret_cast<char*>(&answer);
  size_t got = 0;
  while (got < sizeof answer) {
    const ssize_t n = read(channel[0], bytes + got, sizeof answer - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(channel[0]);
  waitpid(child, nullptr, 0);
  if (got != sizeof answer) return std::nullopt;
  return answer;
}

// Where the run stands now: "before <function> line <n>, after figure <f>" (the figure it
// selected last).
inline std::string runPlace() {
  const rt::Frame* at = rt::Frame::innermost();
  const std::vector<double> figures = gfx::selectionLog();
  char place[200];
  std::snprintf(place, sizeof place, "before %s line %d, after figure %g",
                at != nullptr ? std::string(at->function()).c_str() : "-",
                at != nullptr ? at->line() : 0, figures.empty() ? 0.0 : figures.back());
  return place;
}

// The longest time between two turns of the event loop while it lives, and where the run stood
// when the loop turned again after it. With HIGH_RUN_GAPS set, every gap over 30 ms is printed.
class LoopGaps {
 public:
  // `whatRan(since)`, when given, describes what the program thread did since `since`; it is asked
  // about the gaps that are printed or are the longest so far.
  explicit LoopGaps(std::function<std::string(Clock::time_point)> whatRan = nullptr)
      : whatRan_(std::move(whatRan)), print_(std::getenv("HIGH_RUN_GAPS") != nullptr) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    last_ = Clock::now();
    timer_.start();
  }
  double longest() {
    turn();
    return longest_;
  }
  // Where the run stood when the longest gap ended, and what ran in it.
  const std::string& longestPlace() const { return longestPlace_; }

 private:
  void turn() {
    const auto now = Clock::now();
    const double gapNow = std::chrono::duration<double>(now - last_).count();
    const bool printed = gapNow > 0.03 && print_;
    if (printed || gapNow > longest_) {
      std::string place = runPlace();
      if (whatRan_) place += "; " + whatRan_(last_);
      if (printed) std::fprintf(stderr, "gap of %.0f ms %s\n", gapNow * 1000, place.c_str());
      if (gapNow > longest_) {
        longest_ = gapNow;
        longestPlace_ = std::move(place);
      }
    }
    last_ = now;
  }
  std::function<std::string(Clock::time_point)> whatRan_;
  bool print_;
  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
  std::string longestPlace_;
};

}  // namespace bench_runs
