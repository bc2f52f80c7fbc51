/*
 * Words file failures as phrases that continue a sentence. quotedFileName escapes control bytes in
 * names. fileProblem maps an errno value and the kind of use to a phrase, and reuses
 * notAFileReason for EISDIR. For a missing path, fileProblem looks at the file system again to
 * tell a missing folder from a file standing where a folder should be.
 */
#include "platform/runtime/file_problems.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/runtime/file_names.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

std::string escapedByte(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The folder a file lies in; a bare name lies in the current folder.
fs::path folderOf(const fs::path& file) {
  // A bare name such as "notes.txt" has an empty parent, so its folder is the current folder.
  return file.parent_path().empty() ? fs::path(currentFolder()) : file.parent_path();
}

std::string quotedFolder(const fs::path& file) {
  return "the folder " + quotedFileName(folderOf(file));
}

// The part of `folder` that exists but is no folder ("/data/notes.txt" of
// "/data/notes.txt/takes"); empty when there is none.
fs::path fileInPlaceOfFolder(const fs::path& folder) {
  std::error_code error;
  // Walks outward: for "/data/notes.txt/takes" it tests that path, then "/data/notes.txt", which
  // exists but is no folder. A relative path ends when its parent is empty; the root is caught by
  // the check that a path equals its own parent.
  for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
    if (fs::exists(part, error) && !fs::is_directory(part, error)) return part;
    if (part == part.parent_path()) break;
  }
  return {};
}

}  // namespace

std::string quotedFileName(const fs::path& path) {
  const std::string name = path.string();
  std::string quoted = "\"";
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // At the last byte, next is 0, so a trailing 0xC2 is copied as it is.
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
    if (byte == '\n') {
      quoted += "\\n";
    } else if (byte == '\r') {
      quoted += "\\r";
    } else if (byte == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += escapedByte("\\x%02X", byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      quoted += escapedByte("\\u%04X", next);
      ++i;
    } else {
      quoted += static_cast<char>(byte);
    }
  }
  return quoted + "\"";
}

std::string fileProblem(int code, FileUse use, const fs::path& file) {
  switch (code) {
    case ENOENT:
    // Causes are tried from the most specific outward: a file blocking the folder, then a missing
    // folder, then the file itself. When writing, an existing folder means the file vanished
    // during the write.
    case ENOTDIR: {
      const fs::path folder = folderOf(file);
      const fs::path blocking = fileInPlaceOfFolder(folder);
      if (!blocking.empty()) return quotedFileName(blocking) + " is a file, not a folder";
      std::error_code error;
      if (!fs::is_directory(folder, error)) return quotedFolder(file) + " does not exist";
      return use == FileUse::Read ? "there is no such file"
                                  : "it was removed by another program while it was written";
    }
    case EACCES:
    case EPERM:
      switch (use) {
        case FileUse::Read:
          return "this user may not read it";
        case FileUse::Create:
          return quotedFolder(file) + " cannot be written";
        case FileUse::Replace:
          return "it is write-protected";
      }
      break;
    case EROFS:
      return quotedFolder(file) + " is on a disk that is mounted read-only";
    case ENAMETOOLONG:
      return "its name is too long";
    case ELOOP:
      return "its name leads through too many symbolic links";
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "it would grow beyond the largest file allowed here";
    case EIO:
      return "the disk reported a fault";
    case EISDIR:
      return notAFileReason(fs::file_type::directory);
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    case ENOMEM:
      return "the system is out of memory";
    case EBUSY:
    case ETXTBSY:
      return "it is in use";
    default:
      break;
  }
  // Any other code keeps its number, such as "the system refused it (error 22)".
  return "the system refused it (error " + std::to_string(code) + ")";
}

std::string notAFileReason(fs::file_type type) {
  using fs::file_type;
  switch (type) {
    case file_type::directory:
      return "it is a folder";
    case file_type::fifo:
      return "it is a named pipe, not a file";
    case file_type::character:
    case file_type::block:
      return "it is a device, not a file";
    case file_type::socket:
      return "it is a socket, not a file";
    default:
      return "it is not a regular file";
  }
}

}  // namespace rt
