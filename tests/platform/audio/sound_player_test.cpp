#include "platform/audio/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/pump.h"
#include "support/scratch_folder.h"

namespace {

using rt::NumArray;
using test_support::ScratchFolder;

// Points ALSA at a configuration of our own for one test, so that the result does not depend on
// the machine's sound cards.
class AlsaConfiguration {
 public:
  AlsaConfiguration(const ScratchFolder& folder, const std::string& text) {
    const std::string file = folder / "alsa.conf";
    std::ofstream(file) << text;
    setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
  }
  ~AlsaConfiguration() { unsetenv("ALSA_CONFIG_PATH"); }
};

TEST(SoundPlayerTest, TheCaptureTakesExactlyTheSamplesAndTheRate) {
  audio::SoundCapture capture;
  const std::vector<double> first = {0.0, 0.5, -0.25, 1.75, -3.0};
  audio::playSound(NumArray::row(first), 4096);
  audio::playSound(NumArray::column({0.125, -0.125}), 44100);
  audio::playSound(NumArray(), 1024);

  ASSERT_EQ(capture.sounds().size(), 3u);
  EXPECT_EQ(capture.sounds()[0].samples, first);
  EXPECT_EQ(capture.sounds()[0].rate, 4096);
  EXPECT_EQ(capture.sounds()[1].samples, (std::vector<double>{0.125, -0.125}));
  EXPECT_EQ(capture.sounds()[1].rate, 44100);
  EXPECT_TRUE(capture.sounds()[2].samples.empty());
  {
    audio::SoundCapture inner;
    audio::playSound(NumArray::row({0.1}), 2048);
    EXPECT_EQ(inner.sounds().size(), 1u);
  }
  audio::playSound(NumArray::row({0.2}), 2048);
  EXPECT_EQ(capture.sounds().size(), 4u);
}

TEST(SoundPlayerTest, RefusesWhatCannotBePlayedBeforeAnySound) {
  audio::SoundCapture capture;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    NumArray samples;
    double rate;
    std::string message;
  } cases[] = {
      {NumArray::matrix(2, 2, {0, 0, 0, 0}), 4096,
       "Cannot play the sound: it must be one channel, a row or a column, not a 2-by-2 matrix."},
      {NumArray::row({0.1}), 0,
       "Cannot play the sound: the sampling rate must be a positive number, not 0."},
      {NumArray::row({0.1}), nan,
       "Cannot play the sound: the sampling rate must be a positive number, not NaN."},
  };
  for (const Case& c : cases) {
    try {
      audio::playSound(c.samples, c.rate);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const rt::Error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  EXPECT_TRUE(capture.sounds().empty());
}

TEST(SoundPlayerTest, NonFiniteSamplesArePlayedAsSilenceWithOneWarningThatCountsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> samples, played;
    std::string warning;
  } cases[] = {
      {{0.1, nan, 0.2, -inf, inf},
       {0.1, 0, 0.2, 0, 0},
       "Warning: the sound holds 3 samples that are not a finite number (NaN or Inf); they are "
       "played as silence.\n"},
      {{nan},
       {0},
       "Warning: the sound holds 1 sample that is not a finite number (NaN or Inf); it "
       "is played as silence.\n"},
      {{0.5, -2.0}, {0.5, -2.0}, ""},
  };
  for (const Case& c : cases) {
    audio::SoundCapture capture;
    rt::ConsoleCapture console;
    audio::playSound(NumArray::row(c.samples), 4096);
    ASSERT_EQ(capture.sounds().size(), 1u);
    EXPECT_EQ(capture.sounds()[0].samples, c.played);
    EXPECT_EQ(console.text(), c.warning);
  }
}

TEST(SoundPlayerTest, TheCaptureActsAsAMissingOrAFailingDevice) {
  audio::SoundCapture capture;
  capture.actAsFailingAfter(3, "Unanticipated host error");
  try {
    audio::playSound(NumArray::row({0.1, 0.2, 0.3, 0.4, 0.5}), 4096);
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::Device);
    EXPECT_EQ(std::string(error.what()),
              "Cannot play the sound to its end: the audio output device \"test device\" failed "
              "while playing (Unanticipated host error).");
  }
  // A sound no longer than what the device takes ends before it fails.
  audio::playSound(NumArray::row({0.6, 0.7}), 4096);
  ASSERT_EQ(capture.sounds().size(), 2u);
  EXPECT_EQ(capture.sounds()[0].samples, (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(capture.sounds()[1].samples, (std::vector<double>{0.6, 0.7}));

  capture.actAsNoDevice();
  try {
    audio::playSound(NumArray::row({0.1}), 4096);
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::Device);
    EXPECT_EQ(std::string(error.what()), "Cannot play the sound: there is no audio output device.");
  }
  EXPECT_EQ(capture.sounds().size(), 2u);
}

TEST(SoundPlayerTest, WithoutAnOutputDeviceSaysSoAndPrintsNothingElse) {
  // Hiding a machine's sound cards from the audio system is not possible from a test (an empty
  // ALSA configuration even trips an assertion inside PortAudio), so this runs as the machine is:
  // where a device exists it plays one silent sample and the test is skipped.
  testing::internal::CaptureStderr();
  std::string message;
  try {
    audio::playSound(NumArray::row({0.0}), 4096);
  } catch (const rt::Error& error) {
    message = error.what();
    EXPECT_EQ(error.kind(), rt::ErrorKind::Device);
  }
  // The audio system's own diagnostics (every missing card, every absent server) are kept quiet.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (message.empty()) GTEST_SKIP() << "this machine has an audio output device";
  EXPECT_EQ(message, "Cannot play the sound: there is no audio output device.");
}

TEST(SoundPlayerTest, ReturnsWhenTheSoundWouldHaveEndedAndPumpsMeanwhile) {
  if (!std::filesystem::exists("/usr/share/alsa/alsa.conf"))
    GTEST_SKIP() << "no ALSA configuration";
  // ALSA's null device takes every write at once: the player itself must keep to the clock.
  struct Case {
    std::string device;
    std::string configuration;
  } cases[] = {
      {"a device that takes every rate", "pcm.!default { type null }"},
      // Without a rate converter the plug layer can only pass 48000 Hz on: 4096 Hz is refused and
      // the player must resample.
      {"a device that takes 48000 Hz only",
       "pcm.!default { type plug slave { pcm { type null } rate 48000 } "
       "rate_converter \"none-such\" }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    ScratchFolder folder;
    AlsaConfiguration device(folder, "</usr/share/alsa/alsa.conf>\n" + c.configuration + "\n");
    int pumps = 0;
    rt::setPumpHook([&] { ++pumps; });
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    audio::playSound(NumArray::row(std::vector<double>(1229, 0.5)), 4096);  // 0.3 s
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const std::string chatter = testing::internal::GetCapturedStderr();
    rt::setPumpHook(nullptr);
    EXPECT_GE(took.count(), 0.3);
    EXPECT_GE(pumps, 10);
    EXPECT_EQ(chatter, "");
  }
}

}  // namespace
