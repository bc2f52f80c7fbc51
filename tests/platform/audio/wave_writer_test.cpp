#include "platform/audio/wave_writer.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_error.h"
#include "platform/audio/wave_reader.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/num_array.h"
#include "support/scratch_folder.h"
#include "support/wave_files.h"

namespace {

using audio_test::fileError;
using rt::NumArray;
using test_support::ScratchFolder;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::string run(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

// The samples of a file as sox reads them, one line per frame (sox is an independent reader).
std::vector<std::vector<double>> soxSamples(const std::string& file) {
  std::istringstream text(run("sox '" + file + "' -t dat - 2>&1"));
  std::vector<std::vector<double>> frames;
  std::string line;
  while (std::getline(text, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream fields(line);
    double time = 0, value = 0;
    fields >> time;
    std::vector<double> frame;
    while (fields >> value) frame.push_back(value);
    frames.push_back(frame);
  }
  return frames;
}

TEST(WaveWriterTest, RoundTripsRowsAndMatricesAsSixteenBitPcm) {
  struct Case {
    int64_t rows, cols;
    int64_t frames, channels;
    double rate;
  } cases[] = {{1, 4096, 4096, 1, 4096},  {1, 1, 1, 1, 1024},        {5000, 1, 5000, 1, 44100},
               {3000, 2, 3000, 2, 48000}, {1000, 3, 1000, 3, 16384}, {0, 0, 0, 1, 8000}};
  ScratchFolder folder;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    std::vector<double> values(static_cast<size_t>(c.rows * c.cols));
    for (double& v : values) v = any(random);
    const std::string file = folder / "trip.wav";
    rt::ConsoleCapture console;
    audio::writeWave(NumArray::matrix(c.rows, c.cols, values), c.rate, file);
    EXPECT_EQ(console.text(), "");

    const audio::WaveData wave = audio::readWave(file);
    EXPECT_EQ(wave.rate, c.rate);
    EXPECT_EQ(wave.bits, 16);
    ASSERT_EQ(wave.samples.rows(), c.frames);
    ASSERT_EQ(wave.samples.cols(), c.channels);
    // Frame f of channel ch is element f of column ch, or of the row.
    const std::vector<double> back = wave.samples.realData();
    double worst = 0;
    for (size_t i = 0; i < values.size(); ++i)
      worst = std::max(worst, std::fabs(back[i] - values[i]));
    EXPECT_LE(worst, 0.5 / 32768);

    // sox agrees on the header and on every sample.
    EXPECT_EQ(run("soxi -b '" + file + "'"), "16\n");
    EXPECT_EQ(run("soxi -e '" + file + "'"), "Signed Integer PCM\n");
    EXPECT_EQ(std::stod(run("soxi -r '" + file + "'")), c.rate);
    const auto frames = soxSamples(file);
    ASSERT_EQ(static_cast<int64_t>(frames.size()), c.frames);
    for (int64_t f = 0; f < c.frames; ++f) {
      ASSERT_EQ(static_cast<int64_t>(frames[f].size()), c.channels);
      for (int64_t ch = 0; ch < c.channels; ++ch) {
        ASSERT_NEAR(frames[f][ch], back[ch * c.frames + f], 1e-9);
      }
    }
  }
}

TEST(WaveWriterTest, ClipsBeyondFullScaleWritesNonFiniteAsZeroAndWarnsOnce) {
  ScratchFolder folder;
  const std::string file = folder / "loud.wav";
  rt::ConsoleCapture console;
  audio::writeWave(NumArray::row({0.5, 1.5, -2.0, nan, inf, -inf, 1.0, -1.0, 0.25}), 4096, file);
  EXPECT_EQ(console.text(), "Warning: in the WAV file \"" + file +
                                "\", 2 samples beyond full scale were clipped and 3 non-finite "
                                "samples (NaN or Inf) were written as 0.\n");
  const std::vector<double> back = audio::readWave(file).samples.realData();
  const double top = 32767.0 / 32768.0;  // the largest 16-bit code
  EXPECT_EQ(back, (std::vector<double>{0.5, top, -1.0, 0, 0, 0, top, -1.0, 0.25}));

  console.clear();
  audio::writeWave(NumArray::row({0.5, 3.0}), 4096, file);
  EXPECT_EQ(console.text(),
            "Warning: in the WAV file \"" + file + "\", 1 sample beyond full scale was clipped.\n");
}

TEST(WaveWriterTest, AddsTheExtensionWhenTheFilesOwnNameHasNone) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.path() / "my.dir");
  std::filesystem::create_directories(folder.path() / "out");
  struct Case {
    std::string name;     // relative to the scratch folder, with the program's separator
    std::string written;  // the file that appears
  } cases[] = {
      {"out\\res1out", "out/res1out.wav"},
      {"my.dir\\res1out", "my.dir/res1out.wav"},
      {"my.dir\\res1_and_2_out", "my.dir/res1_and_2_out.wav"},
      {".\\input", "input.wav"},
      {"out\\take.wav", "out/take.wav"},
      {"out\\take.1", "out/take.1"},
      {"my.dir\\song.aif", "my.dir/song.aif"},
  };
  for (const Case& c : cases) {
    audio::writeWave(NumArray::row({0.1, 0.2}), 8000, (folder / "") + c.name);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / c.written)) << c.name;
  }
  EXPECT_EQ(folder.files("out"), (std::vector<std::string>{"res1out.wav", "take.1", "take.wav"}));
  EXPECT_EQ(folder.files("my.dir"),
            (std::vector<std::string>{"res1_and_2_out.wav", "res1out.wav", "song.aif"}));

  // An empty folder text makes names that start with the separator: the current folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  audio::writeWave(NumArray::row({0.1}), 8000, "\\res2out");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "res2out.wav"));
}

TEST(WaveWriterTest, AFailedWriteLeavesNoFileAndKeepsAnExistingOne) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row(std::vector<double>(20000, 0.5));

  // A folder that does not exist.
  const std::string missing = folder / "missing\\res1out";
  EXPECT_EQ(fileError([&] { audio::writeWave(tone, 4096, missing); }),
            "Cannot write the WAV file \"" + (folder / "missing/res1out.wav") +
                "\": no such file or directory.");
  EXPECT_TRUE(folder.files().empty());

  // A write that fails half-way (the file-size limit stands in for a full disk): the old file
  // stays as it was and no temporary file is left.
  const std::string file = folder / "res1out.wav";
  audio::writeWave(NumArray::row({0.25, -0.25}), 4096, file);
  const std::string before = test_support::bytesOf(file);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 10000;
  std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string message = fileError([&] { audio::writeWave(tone, 4096, file); });
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(message.rfind("Cannot write the WAV file \"" + file + "\": ", 0), 0u) << message;
  EXPECT_EQ(test_support::bytesOf(file), before);
  EXPECT_EQ(folder.files(), std::vector<std::string>{"res1out.wav"});

  // Names and values no file can take.
  std::filesystem::create_directory(folder.path() / "taken.wav");
  EXPECT_EQ(fileError([&] { audio::writeWave(tone, 4096, folder / "taken"); }),
            "Cannot write the WAV file \"" + (folder / "taken.wav") + "\": it is a folder.");
  EXPECT_EQ(fileError([&] { audio::writeWave(tone, 4096.5, file); }),
            "Cannot write the WAV file \"" + file +
                "\": the sampling rate 4096.5 is not a whole positive number of samples per "
                "second.");
  EXPECT_EQ(test_support::bytesOf(file), before);
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"res1out.wav", "taken.wav"}));
}

// A target that exists and is not a regular file is refused before anything is written: renaming
// onto a device or a named pipe would replace it (as root, even /dev/null).
TEST(WaveWriterTest, TargetsThatAreNotRegularFilesAreRefusedAndStayAsTheyWere) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row({0.1, 0.2});
  ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() / "folder.wav");
  // A device of its own in the scratch folder (the null device's numbers): a fault here must not
  // replace the machine's /dev/null.
  const bool haveDevice =
      mknod((folder / "device.wav").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  if (haveDevice) std::filesystem::create_symlink("device.wav", folder.path() / "link.wav");
  struct Case {
    std::string name;
    std::string reason;
    bool needsDevice;
  } cases[] = {{"pipe", "it is a named pipe, not a file", false},
               {"folder.wav", "it is a folder", false},
               {"device.wav", "it is a device, not a file", true},
               {"link.wav", "it is a device, not a file", true}};
  for (const Case& c : cases) {
    if (c.needsDevice && !haveDevice) continue;  // making a device needs root
    SCOPED_TRACE(c.name);
    const std::string name = folder / c.name;
    const std::string shown = c.name.ends_with(".wav") ? name : name + ".wav";
    EXPECT_EQ(fileError([&] { audio::writeWave(tone, 8000, name); }),
              "Cannot write the WAV file \"" + shown + "\": " + c.reason + ".");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "pipe.wav"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "folder.wav"));
  if (haveDevice) {
    EXPECT_TRUE(std::filesystem::is_character_file(folder.path() / "device.wav"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.wav"));
  }
  EXPECT_EQ(folder.files().size(), haveDevice ? 4u : 2u) << "no temporary file left";
}

// A run killed while writing leaves its temporary file (".<name>.<pid>-<n>.tmp", up to hundreds
// of MB). The next write of that file removes those of processes that are gone, and only those.
TEST(WaveWriterTest, TemporaryFilesOfKilledWritersAreRemovedAndNothingElse) {
  ScratchFolder folder;
  // A process id that is free: a child that has ended and been reaped.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), live = std::to_string(getpid());

  const std::vector<std::string> stale = {".res1out.wav." + dead + "-0.tmp",
                                          ".res1out.wav." + dead + "-17.tmp"};
  const std::vector<std::string> kept = {
      ".res1out.wav." + live + "-3.tmp",   // a writer still running
      ".res1out.wav.1-0.tmp",              // process 1 always runs
      ".res2out.wav." + dead + "-0.tmp",   // another target's
      ".res1out.wav." + dead + "-18.tmp",  // a folder
      ".res1out.wav." + dead + "-19.tmp",  // a link
      ".res1out.wav." + dead + "-20.tmp",  // another user's
      // Names close to the pattern.
      ".res1out.wav." + dead + "-0.tmp.bak", "res1out.wav." + dead + "-0.tmp",
      ".res1out.wav." + dead + ".tmp", ".res1out.wav." + dead + "-x.tmp",
      ".res1out.wav.0" + dead + "x-1.tmp", ".res1out.wav." + dead + "-1-2.tmp",
      ".res1out.wav.-" + dead + "-1.tmp"};
  for (const std::string& name : stale) std::ofstream(folder / name) << "part of a take";
  for (const std::string& name : kept) std::ofstream(folder / name) << "keep me";
  std::filesystem::remove(folder.path() / kept[3]);
  std::filesystem::create_directory(folder.path() / kept[3]);
  std::filesystem::remove(folder.path() / kept[4]);
  std::filesystem::create_symlink(kept[0], folder.path() / kept[4]);
  const bool otherOwner = chown((folder / kept[5]).c_str(), 4242, 4242) == 0;

  audio::writeWave(NumArray::row({0.1, 0.2}), 8000, folder / "res1out");
  std::vector<std::string> expected = kept;
  expected.push_back("res1out.wav");
  if (!otherOwner) std::erase(expected, kept[5]);  // only root can give a file away
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found = folder.files();
  if (!otherOwner) std::erase(found, kept[5]);
  EXPECT_EQ(found, expected);
}

// How a write fails is said in the program's words, never the sample library's.
TEST(WaveWriterTest, FailuresAreToldInTheProgramsWords) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row(std::vector<double>(40000, 0.5));

  // A folder removed after an earlier run wrote into it.
  std::filesystem::create_directory(folder.path() / "takes");
  audio::writeWave(tone, 4096, folder / "takes\\res1out");
  std::filesystem::remove_all(folder.path() / "takes");
  EXPECT_EQ(fileError([&] { audio::writeWave(tone, 4096, folder / "takes\\res1out"); }),
            "Cannot write the WAV file \"" + (folder / "takes/res1out.wav") +
                "\": no such file or directory.");

  // More channels than the library writes.
  EXPECT_EQ(fileError([&] { audio::writeWave(NumArray::zeros(2, 1025), 4096, folder / "wide"); }),
            "Cannot write the WAV file \"" + (folder / "wide.wav") +
                "\": the samples have 1025 channels, more than the 1024 a WAV file can hold "
                "here.");

  // A full disk: a small memory disk mounted in the scratch folder (mounting needs root).
  const std::string disk = folder / "disk";
  std::filesystem::create_directory(disk);
  if (mount("tavrin-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no memory disk can be mounted here: the full disk is not tested";
  }
  audio::writeWave(NumArray::row({0.25, -0.25}), 4096, disk + "/res1out");
  const std::string before = test_support::bytesOf(disk + "/res1out.wav");
  const std::string message = fileError([&] { audio::writeWave(tone, 4096, disk + "/res1out"); });
  const std::string afterwards = test_support::bytesOf(disk + "/res1out.wav");
  const std::vector<std::string> left = folder.files("disk");
  umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(message, "Cannot write the WAV file \"" + disk + "/res1out.wav\": the disk is full.");
  EXPECT_EQ(afterwards, before);
  EXPECT_EQ(left, std::vector<std::string>{"res1out.wav"}) << "no temporary file left";
}

}  // namespace
