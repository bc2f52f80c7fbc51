// Blocking playback of one channel of samples on the default audio output device.
//
// playSound returns when the sound would have ended: it paces its writes to the clock itself,
// since some devices take a blocking write at once, and calls rt::pump() meanwhile so that
// windows repaint. When the device refuses the given rate (many refuse 1024 to 16384 Hz), the
// sound is resampled to 48000 or 44100 Hz, whichever the device takes. Samples beyond full scale
// are clipped on the way to the device.
//
// Tests: while an audio::SoundCapture lives, playSound hands each sound to it instead of a
// device, unpaced; no sound card is needed.
#pragma once

#include <vector>

#include "platform/runtime/num_array.h"

namespace audio {

// `samples` is a row or a column (or empty); `rate` in samples per second. Refuses samples that
// are not all finite before any sound; with no output device raises an rt::Error of kind Device
// saying there is "no audio output device".
void playSound(const rt::NumArray& samples, double rate);

struct CapturedSound {
  std::vector<double> samples;  // exactly as handed to playSound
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
  void take(CapturedSound sound) { sounds_.push_back(std::move(sound)); }

 private:
  std::vector<CapturedSound> sounds_;
  SoundCapture* previous_;
};

}  // namespace audio
