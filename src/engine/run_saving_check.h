// Before a run that saves does any work, the four files it writes are checked: a run must never
// replace the WAV file it reads (the output folder may hold that very file: the user's own
// "input.wav" picked from it, or a link to the source under one of the run's file names), and a
// file it cannot write must not end it half-way, after other files were replaced.
#pragma once

#include <string_view>

#include "platform/runtime/num_array.h"

namespace engine {

// When saving is on, checks the files the run writes (`path` joined with "\res1out", "\res2out",
// "\input" and "\res1_and_2_out", as the WAV writer names them) and raises the first file error
// found: one of them is the WAV file `sourceName` (empty when the run reads no file), however
// either name is spelt, which asks for another output folder; or the writer would refuse it
// (audio::checkWaveTarget: the folder is missing or cannot be written, the file is a folder,
// named pipe, device or socket). Nothing is written. Settings it cannot read are left to the
// statements that save, which raise their errors where they always have.
void checkSaving(const rt::NumArray& path, const rt::NumArray& savfiles,
                 std::string_view sourceName);

}  // namespace engine
