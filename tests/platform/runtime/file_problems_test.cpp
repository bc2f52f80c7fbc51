// File errors in the program's own words: never the C library's texts, never a raw control
// character from a file name.
#include "platform/runtime/file_problems.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using rt::FileUse;

TEST(FileProblemsTest, NamesShowControlCharactersEscaped) {
  struct Case {
    std::string name, quoted;
  } cases[] = {
      {"/data/takes/res1out.wav", "\"/data/takes/res1out.wav\""},
      {"/data/two\nlines/x.wav", "\"/data/two\\nlines/x.wav\""},
      {"tab\there\rend", "\"tab\\there\\rend\""},
      {"\x1b[31mred\x7f", "\"\\x1B[31mred\\x7F\""},
      {std::string("nul\0x", 5), "\"nul\\x00x\""},
      // C1 controls are two bytes in UTF-8; other letters stay as they are.
      {"next\xc2\x85line \xc2\x9b", "\"next\\u0085line \\u009B\""},
      {"Gr\xc3\xb6\xc3\x9f"
       "e \xc2\xa0\xc2\xbf",
       "\"Gr\xc3\xb6\xc3\x9f"
       "e \xc2\xa0\xc2\xbf\""},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::quotedFileName(c.name), c.quoted);
}

// `fileProblem` words depend on the error code, the kind of use and what lies on disk along the
// path. For example, ENOENT reads as "no such file" for a Read but as a removal while writing for
// a Create.
TEST(FileProblemsTest, ErrnoValuesAreSaidInTheProgramsWords) {
  test_support::ScratchFolder scratch;
  const fs::path folder = scratch.path();
  // A real file inside the scratch folder, so paths through "notes.txt" meet a file where a folder
  // is expected.
  std::ofstream(folder / "notes.txt") << "a file, not a folder";
  const std::string quotedFolder = "\"" + folder.string() + "\"";
  const fs::path file = folder / "res1out.wav";
  struct Case {
    int code;
    FileUse use;
    fs::path file;
    std::string words;
  } cases[] = {
      {ENOENT, FileUse::Read, file, "there is no such file"},
      {ENOENT, FileUse::Create, file, "it was removed by another program while it was written"},
      {ENOENT, FileUse::Create, folder / "missing/deeper/x.wav",
       "the folder \"" + (folder / "missing/deeper").string() + "\" does not exist"},
      {ENOTDIR, FileUse::Create, folder / "notes.txt/takes/x.wav",
       "\"" + (folder / "notes.txt").string() + "\" is a file, not a folder"},
      {ENOENT, FileUse::Read, folder / "notes.txt/x.wav",
       "\"" + (folder / "notes.txt").string() + "\" is a file, not a folder"},
      {EACCES, FileUse::Read, file, "this user may not read it"},
      {EACCES, FileUse::Create, file, "the folder " + quotedFolder + " cannot be written"},
      {EPERM, FileUse::Create, file, "the folder " + quotedFolder + " cannot be written"},
      {EACCES, FileUse::Replace, file, "it is write-protected"},
      {EROFS, FileUse::Create, file,
       "the folder " + quotedFolder + " is on a disk that is mounted read-only"},
      {ENAMETOOLONG, FileUse::Create, file, "its name is too long"},
      {ELOOP, FileUse::Read, file, "its name leads through too many symbolic links"},
      {ENOSPC, FileUse::Create, file, "the disk is full"},
      {EDQUOT, FileUse::Create, file, "the disk quota is used up"},
      {EFBIG, FileUse::Create, file, "it would grow beyond the largest file allowed here"},
      {EIO, FileUse::Read, file, "the disk reported a fault"},
      {EISDIR, FileUse::Read, file, "it is a folder"},
      {EMFILE, FileUse::Read, file, "too many files are open"},
      {ENOMEM, FileUse::Read, file, "the system is out of memory"},
      {ETXTBSY, FileUse::Replace, file, "it is in use"},
      {EXDEV, FileUse::Create, file, "the system refused it (error " + std::to_string(EXDEV) + ")"},
  };
  for (const Case& c : cases) {
    // The C library's text appears only in a failure's trace, never in the expected words.
    SCOPED_TRACE(std::strerror(c.code));
    EXPECT_EQ(rt::fileProblem(c.code, c.use, c.file), c.words);
  }

  // A bare name lies in the current folder, which is named.
  const fs::path before = fs::current_path();
  // The folder is changed only around the one call and restored before the check, so a failing
  // check cannot leave later tests in the scratch folder.
  fs::current_path(folder);
  const std::string here = rt::fileProblem(EACCES, FileUse::Create, "res1out.wav");
  fs::current_path(before);
  EXPECT_EQ(here, "the folder " + quotedFolder + " cannot be written");
}

}  // namespace
