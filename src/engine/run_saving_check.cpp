/*
 * Checks, before a saving run writes anything, that none of its four output files is the WAV
 * source and that the writer accepts each one. All names are built first, then all are compared
 * with the source, and only then does the writer check them, so a clash with the source is
 * reported before any writer refusal.
 */
#include "engine/run_saving_check.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/wave_file_name.h"
#include "platform/audio/wave_writer.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_problems.h"
#include "platform/runtime/number_text.h"

namespace engine {

using rt::NumArray;

void checkSaving(const NumArray& path, const NumArray& savfiles, std::string_view sourceName) {
  std::vector<std::string> written;
  // A savfiles value other than 1, or settings that cannot be read, returns without any check; the
  // saving statements raise such errors later.
  try {
    if (savfiles.toDouble() != 1.0) return;
    for (const char* file : {"\\res1out", "\\res2out", "\\input", "\\res1_and_2_out"}) {
      written.push_back(rt::joinText({path, NumArray::text(file)}).toUtf8());
    }
  } catch (const rt::Error&) {
    return;
  }
  const std::filesystem::path source = audio::waveFilePath(sourceName);
  for (const std::string& name : written) {
    const std::filesystem::path file = audio::waveFilePath(name);
    if (audio::sameFile(file, source)) {
      throw rt::Error("Saving would replace the WAV file this run reads, " +
                          rt::quotedFileName(source) + ", with the run's file " +
                          rt::quotedFileName(file) + "; choose another output folder.",
                      rt::ErrorKind::File);
    }
  }
  for (const std::string& name : written) audio::checkWaveTarget(name);
}

}  // namespace engine
