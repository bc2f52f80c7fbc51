/*
 * Plays a run's sound through a stack of RunPlayback spans, with a file-level pointer to the
 * innermost one. The first device error in a span sets that span's flag and warns once, by dialog
 * and console line, and later plays in that span return silently. Errors of any other kind pass
 * through unchanged.
 */
#include "engine/run_playback.h"

#include <cctype>
#include <optional>
#include <string>

#include "platform/audio/sound_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"

namespace engine {
namespace {

RunPlayback* current = nullptr;

// `reason` is the player's sentence ("Cannot play the sound: there is no audio output device.").
void warnWithoutSound(const std::string& reason) {
  std::string message =
      reason + " The run goes on without sound; its figures and files are made as usual.";
  gfx::warningDialog(message, "No Sound");
  message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  rt::consoleLine("Warning: " + message);
}

}  // namespace

RunPlayback::RunPlayback() : previous_(current) { current = this; }
RunPlayback::~RunPlayback() { current = previous_; }

void RunPlayback::play(const rt::NumArray& samples, double rate) {
  std::optional<RunPlayback> own;
  // Outside any span, a temporary one is made for this call, so a failure is warned about but not
  // remembered for the next play.
  if (current == nullptr) own.emplace();
  RunPlayback& run = *current;
  if (run.soundFailed_) return;
  try {
    audio::playSound(samples, rate);
  } catch (const rt::Error& error) {
    if (error.kind() != rt::ErrorKind::Device) throw;
    run.soundFailed_ = true;
    warnWithoutSound(error.message());
  }
}

}  // namespace engine
