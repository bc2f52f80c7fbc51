// Saving must never replace the WAV file a run reads. The output folder may hold that very file:
// the user's own "input.wav" picked from it, or a link to the source under one of the run's
// file names.
#pragma once

#include <string_view>

#include "platform/runtime/num_array.h"

namespace engine {

// When saving is on and a file the run writes (`path` joined with "\res1out", "\res2out",
// "\input" and "\res1_and_2_out", as the WAV writer names them) is the WAV file `sourceName`,
// however either name is spelt, raises a file error that names both and asks for another output
// folder. Settings it cannot read are left to the statements that save, which raise their errors
// where they always have.
void checkSavingSparesSource(const rt::NumArray& path, const rt::NumArray& savfiles,
                             std::string_view sourceName);

}  // namespace engine
