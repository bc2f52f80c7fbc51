// What went wrong with a file, in the program's own words.
//
// Every errno value and file-system error that reaches a user is worded here, the way the sample
// library words its error codes in one place: no message carries the C library's texts ("too
// many levels of symbolic links"), and every name a message quotes shows its control characters
// escaped, so that a file name can neither break a message's line nor send a terminal codes.
#pragma once

#include <filesystem>
#include <string>

namespace rt {

// A name as messages quote it: in double quotes, with control characters escaped as \n, \r, \t
// and \xHH (C1 controls, two bytes in UTF-8, as \u0080 to \u009F). Any other byte stays as it is.
std::string quotedFileName(const std::filesystem::path& path);

// What the failed operation did with the file; the same errno value means different things.
enum class FileUse {
  Read,     // opening or reading an existing file
  Create,   // making a new file in its folder, or renaming one into it
  Replace,  // writing over an existing file
};

// Why `use` of `file` failed with the errno value `code` (a std::error_code of the generic or
// system category gives the same values), as a phrase that continues a sentence: "the folder
// \"/data/takes\" does not exist", "its name leads through too many symbolic links". The folder
// is looked at again to say which part of a name is missing or no folder.
std::string fileProblem(int code, FileUse use, const std::filesystem::path& file);

// Why a file of `type` (anything but a regular file) can be neither read nor replaced, as a
// phrase that continues a sentence ("it is a folder").
std::string notAFileReason(std::filesystem::file_type type);

}  // namespace rt
