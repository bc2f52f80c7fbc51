// The program's own files: its layout file, its logo and the stored excerpts. The program names
// them relative to the folder it was started from; when one is not there, the same file is taken
// from the program's data folder beside it: `share` next to the program's `bin` folder in a build
// (build/bin/tavrin2 and build/share), or the data folder of an installed program
// (<prefix>/bin/tavrin2 and <prefix>/share/tavrin2). A user may put files of their own under the
// same names in the start folder; they are found first.
//
// Only these files are looked up so. The user's own files (WAV files to read, the output folder
// and the files written there) always mean the folder the program was started from.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// The name to open for the program's own file `name` (a name as the program writes it, "\"
// allowed): `name` itself when that file exists; else, when `name` lies in the current folder
// (a bare name, or the current folder joined with one), that file in the data folder when it is
// there; else `name` unchanged, so that the file routine reports it missing under the name the
// program gave.
std::string findProgramFile(std::string_view name);

// The data folder: dataFolderBeside() the program's executable, found once; empty when there is
// none.
const std::filesystem::path& programDataFolder();
// The data folder of the program at `program` (a file's path): the installed one when it exists,
// else the build's; empty when neither exists.
std::filesystem::path dataFolderBeside(const std::filesystem::path& program);
// Uses `folder` as the data folder from now on (empty: none). Test programs start with none.
void setProgramDataFolder(std::filesystem::path folder);

}  // namespace rt
