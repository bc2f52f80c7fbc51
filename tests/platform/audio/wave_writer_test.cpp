#include "platform/audio/wave_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_error.h"
#include "platform/audio/wave_file_name.h"
#include "platform/audio/wave_reader.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/num_array.h"
#include "support/folder_entries.h"
#include "support/permissions_apply.h"
#include "support/scratch_folder.h"
#include "support/socket_file.h"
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

// The files this process holds open.
size_t openFiles() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

TEST(WaveWriterTest, AFailedWriteLeavesNoFileAndKeepsAnExistingOne) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row(std::vector<double>(20000, 0.5));
  const size_t openBefore = openFiles();

  // A folder that does not exist.
  const std::string missing = folder / "missing\\res1out";
  EXPECT_EQ(fileError([&] { audio::writeWave(tone, 4096, missing); }),
            "Cannot write the WAV file \"" + (folder / "missing/res1out.wav") +
                "\": the folder \"" + (folder / "missing") + "\" does not exist.");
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
  EXPECT_EQ(openFiles(), openBefore) << "no file left open";
}

// What keeps a name from being written is found before anything is written, by the check a run
// makes before any work as by the writer itself, and every file stays as it was. Renaming onto a
// device or a named pipe would replace it (as root, even /dev/null).
TEST(WaveWriterTest, TargetsThatCannotBeWrittenAreRefusedBeforeAnythingIsWritten) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row({0.1, 0.2});
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  fs::create_directory(folder.path() / "folder.wav");
  fs::create_symlink("/dev/null", folder.path() / "null.wav");
  fs::create_symlink("loop.wav", folder.path() / "loop.wav");
  std::ofstream(folder / "notes.txt") << "a file, not a folder";
  std::ofstream(folder / "run.sh") << "a file that may be run and written";
  fs::permissions(folder / "run.sh", fs::perms::owner_all);
  std::ofstream(folder / "protected.wav") << "the take of yesterday";
  fs::permissions(folder / "protected.wav", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(folder.path() / "locked");
  std::ofstream(folder / "locked/res1out.wav") << "the take of yesterday";
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_TRUE(test_support::makeSocketFile(folder / "socket.wav"));
  // A device of its own (the null device's numbers): a fault here must not replace /dev/null.
  const bool haveDevice =
      mknod((folder / "device.wav").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  const std::string at = folder / "";
  struct Case {
    std::string name;  // in the scratch folder, as given to the writer
    std::string reason;
  } cases[] = {
      {"pipe", "it is a named pipe, not a file"},
      {"folder.wav", "it is a folder"},
      {"null.wav", "it is a device, not a file"},
      {"device.wav", "it is a device, not a file"},
      {"socket.wav", "it is a socket, not a file"},
      {"loop.wav", "its name leads through too many symbolic links"},
      {std::string(300, 'x') + ".wav", "its name is too long"},
      {"missing\\res1out", "the folder \"" + at + "missing\" does not exist"},
      {"notes.txt\\takes\\res1out", "\"" + at + "notes.txt\" is a file, not a folder"},
      {"run.sh\\res1out", "\"" + at + "run.sh\" is a file, not a folder"},
      {"locked\\res1out", "the folder \"" + at + "locked\" cannot be written"},
      {"protected.wav", "it is write-protected"},
      {"new\nline\\res1out", "the folder \"" + at + "new\\nline\" does not exist"},
  };
  const auto before = test_support::folderEntries(folder.path());
  const auto lockedBefore = test_support::folderEntries(folder.path() / "locked");
  {
    test_support::PermissionsApply asAnyUser;
    for (const Case& c : cases) {
      if (c.name == "device.wav" && !haveDevice) continue;  // making a device needs root
      SCOPED_TRACE(c.name);
      const std::string name = folder / c.name;
      std::string shown = audio::waveFilePath(name).string();
      for (size_t newline; (newline = shown.find('\n')) != std::string::npos;) {
        shown.replace(newline, 1, "\\n");
      }
      const std::string expected = "Cannot write the WAV file \"" + shown + "\": " + c.reason + ".";
      EXPECT_EQ(fileError([&] { audio::checkWaveTarget(name); }), expected);
      EXPECT_EQ(fileError([&] { audio::writeWave(tone, 8000, name); }), expected);
    }
  }
  EXPECT_EQ(test_support::folderEntries(folder.path()), before)
      << "every file as it was, no temporary file left";
  EXPECT_EQ(test_support::folderEntries(folder.path() / "locked"), lockedBefore);
  fs::permissions(folder / "locked", fs::perms::owner_all);

  // A name that can be written passes the check, which writes nothing.
  audio::checkWaveTarget(folder / "res1out");
  if (geteuid() == 0) audio::checkWaveTarget(folder / "protected.wav");  // as writing would
  EXPECT_EQ(test_support::folderEntries(folder.path()), before);
}

// The target is looked at again just before the temporary file replaces it: a named pipe put in
// its place while the data is written stays, and the write fails cleanly. The pipe is put there
// as soon as the temporary file appears, which is almost always long before the rename of a file
// of 8 MB; a write that ends first only makes the test try again.
TEST(WaveWriterTest, ATargetThatChangesWhileTheDataIsWrittenIsRefusedBeforeTheRename) {
  ScratchFolder folder;
  const std::string file = folder / "res1out.wav";
  const NumArray tone = NumArray::row(std::vector<double>(4'000'000, 0.5));
  int refused = 0;
  for (int attempt = 0; attempt < 5 && refused == 0; ++attempt) {
    std::filesystem::remove(file);
    std::ofstream(file) << "the take of yesterday";
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
    std::thread swap([&] {
      pollfd made{watch, POLLIN, 0};
      if (poll(&made, 1, 10000) != 1) return;  // the temporary file appeared
      mkfifo((folder / "pipe").c_str(), 0600);
      std::filesystem::rename(folder / "pipe", file);
    });
    std::string message;
    try {
      audio::writeWave(tone, 8000, file);
    } catch (const rt::Error& error) {
      message = error.what();
    }
    swap.join();
    close(watch);
    EXPECT_TRUE(std::filesystem::is_fifo(file)) << "the pipe was replaced";
    if (!message.empty()) {
      ++refused;
      EXPECT_EQ(message,
                "Cannot write the WAV file \"" + file + "\": it is a named pipe, not a file.");
      EXPECT_EQ(folder.files(), std::vector<std::string>{"res1out.wav"}) << "no temporary file";
    }
  }
  EXPECT_EQ(refused, 1) << "every write ended before the pipe was made";
}

// The lock of a file held by another open description, as a writer in another process (and in
// another PID namespace) holds it.
class HeldLock {
 public:
  explicit HeldLock(const std::string& file) : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// A run killed while writing leaves its temporary file (".<name>.<pid>-<n>.tmp", up to hundreds
// of MB). The next write of that file removes those that no writer holds locked, whatever process
// id their names bear: an id says nothing about a writer in another PID namespace.
TEST(WaveWriterTest, TemporaryFilesThatNoWriterHoldsLockedAreRemovedAndNothingElse) {
  ScratchFolder folder;
  const std::string own = std::to_string(getpid());
  const std::vector<std::string> stale = {
      ".res1out.wav." + own + "-0.tmp",  // the id of this very process
      ".res1out.wav.1-0.tmp",            // process 1 always runs
      ".res1out.wav.4194305-17.tmp"};    // no process has this id
  const std::vector<std::string> kept = {
      ".res1out.wav.4194305-3.tmp",   // locked: its writer lives
      ".res2out.wav.4194305-0.tmp",   // another target's
      ".res1out.wav.4194305-18.tmp",  // a folder
      ".res1out.wav.4194305-19.tmp",  // a link
      ".res1out.wav.4194305-20.tmp",  // another user's
      // Names close to the pattern.
      ".res1out.wav.1-0.tmp.bak", "res1out.wav.1-0.tmp", ".res1out.wav.1.tmp",
      ".res1out.wav.1-x.tmp", ".res1out.wav.01x-1.tmp", ".res1out.wav.1-1-2.tmp",
      ".res1out.wav.-1-1.tmp", ".res1out.wav.-1.tmp", ".res1out.wav.1-.tmp"};
  for (const std::string& name : stale) std::ofstream(folder / name) << "part of a take";
  for (const std::string& name : kept) std::ofstream(folder / name) << "keep me";
  std::filesystem::remove(folder.path() / kept[2]);
  std::filesystem::create_directory(folder.path() / kept[2]);
  std::filesystem::remove(folder.path() / kept[3]);
  std::filesystem::create_symlink(stale[0], folder.path() / kept[3]);
  const bool otherOwner = chown((folder / kept[4]).c_str(), 4242, 4242) == 0;

  {
    const HeldLock liveWriter(folder / kept[0]);
    audio::writeWave(NumArray::row({0.1, 0.2}), 8000, folder / "res1out");
  }
  std::vector<std::string> expected = kept;
  expected.push_back("res1out.wav");
  if (!otherOwner) std::erase(expected, kept[4]);  // only root can give a file away
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found = folder.files();
  if (!otherOwner) std::erase(found, kept[4]);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(test_support::bytesOf(folder / kept[0]), "keep me");
}

// Writing through a link replaces the file the link leads to, so its temporary files lie beside
// that file, in another folder: the cleaning looks there, for that file's name, and leaves the
// link's folder alone.
TEST(WaveWriterTest, ALinksTemporaryFilesAreCleanedBesideTheFileItLeadsTo) {
  ScratchFolder folder;
  namespace fs = std::filesystem;
  fs::create_directory(folder.path() / "out");
  fs::create_directory(folder.path() / "takes");
  fs::create_symlink("../takes/real.wav", folder.path() / "out/res1out.wav");
  std::ofstream(folder / "takes/real.wav") << "the take of yesterday";
  for (const char* name : {"takes/.real.wav.4194305-0.tmp", "takes/.real.wav.4194305-1.tmp",
                           "takes/.res1out.wav.4194305-0.tmp", "out/.res1out.wav.4194305-0.tmp",
                           "out/.real.wav.4194305-0.tmp"}) {
    std::ofstream(folder / name) << "part of a take";
  }
  {
    const HeldLock liveWriter(folder / "takes/.real.wav.4194305-1.tmp");
    audio::writeWave(NumArray::row({0.25, -0.25}), 8000, folder / "out\\res1out");
  }
  EXPECT_TRUE(fs::is_symlink(folder.path() / "out/res1out.wav"));
  EXPECT_EQ(audio::readWave(folder / "takes/real.wav").samples.realData(),
            (std::vector<double>{0.25, -0.25}));
  EXPECT_EQ(folder.files("takes"),
            (std::vector<std::string>{".real.wav.4194305-1.tmp", ".res1out.wav.4194305-0.tmp",
                                      "real.wav"}));
  EXPECT_EQ(folder.files("out"),
            (std::vector<std::string>{".real.wav.4194305-0.tmp", ".res1out.wav.4194305-0.tmp",
                                      "res1out.wav"}));
}

// Two runs saving into one folder at once: each writer holds its temporary file locked from its
// making to its rename, so neither takes the other's for one left behind. The file ends whole.
TEST(WaveWriterTest, WritersOfOneFileAtOnceLeaveEachOthersTemporaryFilesAlone) {
  ScratchFolder folder;
  const NumArray tone = NumArray::row(std::vector<double>(50000, 0.5));
  std::atomic<int> failures{0};
  auto writer = [&] {
    for (int i = 0; i < 25; ++i) {
      try {
        audio::writeWave(tone, 8000, folder / "res1out");
      } catch (const rt::Error& error) {
        if (failures++ == 0) ADD_FAILURE() << error.what();
      }
    }
  };
  std::thread first(writer), second(writer);
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(folder.files(), std::vector<std::string>{"res1out.wav"});
  EXPECT_EQ(audio::readWave(folder / "res1out").samples.rows(), 50000);
}

// A folder that stops letting files go while one is written in it (append-only here: files can
// be made in it, but none removed or renamed) keeps the writer's temporary file. The error names
// it; it is left empty and unlocked, and the next write there, once the folder lets files go
// again, removes it.
TEST(WaveWriterTest, ATemporaryFileTheFolderKeepsIsNamedEmptiedAndRemovedLater) {
  ScratchFolder folder;
  const std::string takes = folder / "takes";
  std::filesystem::create_directory(takes);
  std::ofstream(takes + "/res1out.wav") << "the take of yesterday";
  auto setAppendOnly = [&](bool on) {
    const int fd = open(takes.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL,
                       ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    close(fd);
    return done;
  };
  if (!setAppendOnly(true)) GTEST_SKIP() << "no append-only folder can be made here";
  const NumArray tone = NumArray::row(std::vector<double>(20000, 0.5));
  const std::string message = fileError([&] { audio::writeWave(tone, 4096, takes + "/res1out"); });
  const std::vector<std::string> left = folder.files("takes");
  setAppendOnly(false);

  ASSERT_EQ(left.size(), 2u);
  const std::string temporary = takes + "/" + left[0];
  EXPECT_EQ(message, "Cannot write the WAV file \"" + takes + "/res1out.wav\": the folder \"" +
                         takes + "\" cannot be written; its temporary file \"" + temporary +
                         "\" could not be removed and was left empty.");
  EXPECT_EQ(std::filesystem::file_size(temporary), 0u);
  EXPECT_EQ(test_support::bytesOf(takes + "/res1out.wav"), "the take of yesterday");

  audio::writeWave(tone, 4096, takes + "/res1out");
  EXPECT_EQ(folder.files("takes"), std::vector<std::string>{"res1out.wav"});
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
            "Cannot write the WAV file \"" + (folder / "takes/res1out.wav") + "\": the folder \"" +
                (folder / "takes") + "\" does not exist.");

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
