#include "engine/run_saving_check.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/wave_file_name.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_problems.h"
#include "platform/runtime/number_text.h"

namespace engine {

using rt::NumArray;

void checkSavingSparesSource(const NumArray& path, const NumArray& savfiles,
                             std::string_view sourceName) {
  std::vector<std::filesystem::path> written;
  try {
    if (savfiles.toDouble() != 1.0) return;
    for (const char* file : {"\\res1out", "\\res2out", "\\input", "\\res1_and_2_out"}) {
      written.push_back(audio::waveFilePath(rt::joinText({path, NumArray::text(file)}).toUtf8()));
    }
  } catch (const rt::Error&) {
    return;
  }
  const std::filesystem::path source = audio::waveFilePath(sourceName);
  for (const std::filesystem::path& file : written) {
    if (audio::sameFile(file, source)) {
      throw rt::Error("Saving would replace the WAV file this run reads, " +
                          rt::quotedFileName(source) + ", with the run's file " +
                          rt::quotedFileName(file) + "; choose another output folder.",
                      rt::ErrorKind::File);
    }
  }
}

}  // namespace engine
