// Blocking playback of one channel of samples on the default audio output device.
//
// playSound returns when the sound would have ended: it paces its writes to the clock itself,
// since some devices take a blocking write at once, and calls rt::pump() meanwhile so that
// windows repaint. When the device refuses the given rate (many refuse 1024 to 16384 Hz), the
// sound is resampled to 48000 or 44100 Hz, whichever the device takes. Samples beyond full scale
// are clipped on the way to the device; samples that are not finite (NaN, Inf) are played as
// silence, with one console warning that counts them.
//
// Tests: while an audio::SoundCapture lives, playSound hands each sound to it instead of a
// device, unpaced; no sound card is needed. The capture can also act as a missing device or as
// one that fails while playing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/num_array.h"

namespace audio {

// `samples` is a row or a column (or empty); `rate` in samples per second. Whatever keeps the
// sound from the device (no output device, a device that refuses the sound or fails while
// playing) raises an rt::Error of kind Device whose message begins "Cannot play the sound" and
// gives the device's reason; with no output device it says there is "no audio output device".
void playSound(const rt::NumArray& samples, double rate);

struct CapturedSound {
  std::vector<double> samples;  // as handed to playSound, non-finite samples as 0
  double rate = 0;
};

// Takes the sounds playSound would play while it lives; restores the previous receiver (a device,
// or an outer capture) when destroyed.
class SoundCapture {
 public:
  SoundCapture();
  ~SoundCapture();
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;

  const std::vector<CapturedSound>& sounds() const { return sounds_; }

  // From now on every sound is refused as on a machine without an audio output device.
  void actAsNoDevice();
  // From now on the capture acts as a device that takes the first `samples` samples of a sound
  // and then fails with its own words `reason`; the part it took is kept in sounds().
  void actAsFailingAfter(int64_t samples, std::string reason);

  // Called by playSound.
  void take(CapturedSound sound);

 private:
  enum class Fault { None, NoDevice, FailsWhilePlaying };
  std::vector<CapturedSound> sounds_;
  Fault fault_ = Fault::None;
  int64_t samplesBeforeFailure_ = 0;
  std::string failureReason_;
  SoundCapture* previous_;
};

}  // namespace audio
