#include "platform/audio/sound_player.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#ifdef TAVRIN_QUIET_AUDIO_BACKENDS
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/pump.h"
#include "platform/signal/resample.h"

namespace audio {
namespace {

using Clock = std::chrono::steady_clock;

SoundCapture* capture = nullptr;

// Rates tried after the sound's own, in this order, when the device refuses it.
constexpr double fallbackRates[] = {48000.0, 44100.0};
// Writes may run this far ahead of the clock; the device buffers them.
constexpr double leadSeconds = 0.1;
// Longest time between two calls of the pump while waiting.
constexpr auto pumpInterval = std::chrono::milliseconds(20);

[[noreturn]] void refuse(const std::string& reason, rt::ErrorKind kind = rt::ErrorKind::Device) {
  throw rt::Error("Cannot play the sound: " + reason + ".", kind);
}

[[noreturn]] void refuseWithoutDevice() { refuse("there is no audio output device"); }

std::string quotedDevice(const std::string& name) {
  return "the audio output device \"" + name + "\"";
}

[[noreturn]] void failOnDevice(const std::string& what, PaError code) {
  refuse(what + " (" + Pa_GetErrorText(code) + ")");
}

// Part of the sound may have been heard: the message says it stopped.
[[noreturn]] void failWhilePlaying(const std::string& device, const std::string& reason) {
  throw rt::Error("Cannot play the sound to its end: " + quotedDevice(device) +
                      " failed while playing (" + reason + ").",
                  rt::ErrorKind::Device);
}

// Samples that are not finite become silence, with one console line that counts them.
void silenceNonFinite(std::vector<double>& sound) {
  int64_t count = 0;
  for (double& x : sound) {
    if (!std::isfinite(x)) {
      x = 0.0;
      ++count;
    }
  }
  if (count == 0) return;
  rt::dataWarning("Warning: the sound holds " + std::to_string(count) +
                  (count == 1 ? " sample that is not a finite number (NaN or Inf); it is"
                              : " samples that are not a finite number (NaN or Inf); they are") +
                  " played as silence.");
}

#ifdef TAVRIN_QUIET_AUDIO_BACKENDS
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
void ignoreJack(const char*) {}
#endif

// Probing the devices makes ALSA and JACK print pages of diagnostics on stderr (every missing
// card, every absent server); the player reports what matters itself.
void quietBackends() {
#ifdef TAVRIN_QUIET_AUDIO_BACKENDS
  snd_lib_error_set_handler(ignoreAlsa);
  jack_set_error_function(ignoreJack);
  jack_set_info_function(ignoreJack);
#endif
}

// PortAudio's ALSA layer prints a line for every setting a device refuses while rates are tried,
// and has no hook to quiet it: standard error is sent to /dev/null for those calls only.
class QuietStandardError {
 public:
  QuietStandardError() {
#ifdef TAVRIN_QUIET_AUDIO_BACKENDS
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStandardError() {
#ifdef TAVRIN_QUIET_AUDIO_BACKENDS
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  [[maybe_unused]] int saved_ = -1;
};

// PortAudio is started for each sound, so that a device plugged in meanwhile is found.
class AudioSystem {
 public:
  AudioSystem() {
    quietBackends();
    const PaError code = Pa_Initialize();
    if (code != paNoError) failOnDevice("the audio system cannot be started", code);
  }
  ~AudioSystem() { Pa_Terminate(); }
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
};

class OutputStream {
 public:
  OutputStream(const PaStreamParameters& parameters, double rate, const std::string& device) {
    QuietStandardError quiet;
    const PaError code = Pa_OpenStream(&stream_, nullptr, &parameters, rate,
                                       paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (code != paNoError) failOnDevice(quotedDevice(device) + " cannot be opened", code);
  }
  ~OutputStream() {
    if (Pa_IsStreamActive(stream_) == 1) Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
  }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  PaStream* get() const { return stream_; }

 private:
  PaStream* stream_ = nullptr;
};

void waitUntil(Clock::time_point deadline) {
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    rt::pump();
    std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, pumpInterval));
  }
}

Clock::time_point after(Clock::time_point start, double seconds) {
  return start +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The first of the sound's rate, 48000 and 44100 Hz that the device takes, or 0.
double deviceRate(const PaStreamParameters& parameters, double rate) {
  QuietStandardError quiet;
  if (Pa_IsFormatSupported(nullptr, &parameters, rate) == paFormatIsSupported) return rate;
  for (double fallback : fallbackRates) {
    if (Pa_IsFormatSupported(nullptr, &parameters, fallback) == paFormatIsSupported) {
      return fallback;
    }
  }
  return 0;
}

void playOnDevice(std::vector<double> sound, double rate) {
  AudioSystem system;
  PaStreamParameters parameters{};
  parameters.device = Pa_GetDefaultOutputDevice();
  if (parameters.device == paNoDevice) refuseWithoutDevice();
  const PaDeviceInfo* device = Pa_GetDeviceInfo(parameters.device);
  if (device == nullptr) refuseWithoutDevice();
  const std::string deviceName = device->name != nullptr ? device->name : "default";
  parameters.channelCount = 1;
  parameters.sampleFormat = paFloat32;
  parameters.suggestedLatency = device->defaultHighOutputLatency;

  const double playRate = deviceRate(parameters, rate);
  if (playRate == 0) {
    std::vector<double> tried = {rate};
    for (double fallback : fallbackRates) {
      if (fallback != rate) tried.push_back(fallback);
    }
    std::string rates;
    for (size_t i = 0; i < tried.size(); ++i) {
      if (i > 0) rates += i + 1 == tried.size() ? " and " : ", ";
      rates += rt::numberToText(tried[i]);
    }
    refuse(quotedDevice(deviceName) + " takes none of the rates " + rates + " samples per second");
  }
  if (playRate != rate) {
    // The sound's rate as a whole number: the rates of this program are whole, and half a hertz
    // is far below what anyone hears as a change of pitch.
    const auto from = static_cast<int64_t>(std::llround(rate));
    sound = dsp::resampleRational(rt::NumArray::column(std::move(sound)),
                                  static_cast<int64_t>(playRate), std::max<int64_t>(from, 1))
                .realData();
  }

  OutputStream stream(parameters, playRate, deviceName);
  PaError code = Pa_StartStream(stream.get());
  if (code != paNoError) failOnDevice(quotedDevice(deviceName) + " cannot be started", code);

  const auto total = static_cast<int64_t>(sound.size());
  const int64_t chunk = std::max<int64_t>(1, static_cast<int64_t>(playRate / 50));
  std::vector<float> block(static_cast<size_t>(chunk));
  const Clock::time_point start = Clock::now();
  for (int64_t written = 0; written < total;) {
    const int64_t n = std::min(chunk, total - written);
    for (int64_t i = 0; i < n; ++i) {
      block[static_cast<size_t>(i)] =
          static_cast<float>(std::clamp(sound[static_cast<size_t>(written + i)], -1.0, 1.0));
    }
    code = Pa_WriteStream(stream.get(), block.data(), static_cast<unsigned long>(n));
    // A late write only means a short gap in the sound; anything else ends the playback.
    if (code != paNoError && code != paOutputUnderflowed) {
      failWhilePlaying(deviceName, Pa_GetErrorText(code));
    }
    written += n;
    rt::pump();
    waitUntil(after(start, static_cast<double>(written) / playRate - leadSeconds));
  }
  waitUntil(after(start, static_cast<double>(total) / playRate));
  // Returns once the device has played what it still holds.
  Pa_StopStream(stream.get());
}

}  // namespace

void playSound(const rt::NumArray& samples, double rate) {
  samples.require();
  if (!samples.isReal()) refuse("the samples must be real numbers", rt::ErrorKind::WrongKind);
  if (samples.rows() > 1 && samples.cols() > 1) {
    refuse("it must be one channel, a row or a column, not a " + std::to_string(samples.rows()) +
               "-by-" + std::to_string(samples.cols()) + " matrix",
           rt::ErrorKind::User);
  }
  if (!(std::isfinite(rate) && rate > 0)) {
    refuse("the sampling rate must be a positive number, not " + rt::numberToText(rate),
           rt::ErrorKind::User);
  }
  std::vector<double> sound = samples.realData();
  silenceNonFinite(sound);
  if (capture != nullptr) {
    capture->take(CapturedSound{std::move(sound), rate});
    return;
  }
  if (sound.empty()) return;
  playOnDevice(std::move(sound), rate);
}

SoundCapture::SoundCapture() : previous_(capture) { capture = this; }
SoundCapture::~SoundCapture() { capture = previous_; }

void SoundCapture::actAsNoDevice() { fault_ = Fault::NoDevice; }

void SoundCapture::actAsFailingAfter(int64_t samples, std::string reason) {
  fault_ = Fault::FailsWhilePlaying;
  samplesBeforeFailure_ = std::max<int64_t>(samples, 0);
  failureReason_ = std::move(reason);
}

void SoundCapture::take(CapturedSound sound) {
  if (fault_ == Fault::NoDevice) refuseWithoutDevice();
  const bool fails = fault_ == Fault::FailsWhilePlaying &&
                     static_cast<int64_t>(sound.samples.size()) > samplesBeforeFailure_;
  if (fails) sound.samples.resize(static_cast<size_t>(samplesBeforeFailure_));
  sounds_.push_back(std::move(sound));
  if (fails) failWhilePlaying("test device", failureReason_);
}

}  // namespace audio
