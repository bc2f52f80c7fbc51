#include "platform/audio/temporary_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/runtime/file_problems.h"

namespace audio {
namespace {

namespace fs = std::filesystem;

int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// ".<target name>.<pid>-<serial>.tmp"
std::string temporaryName(const fs::path& target, int pid, unsigned serial) {
  return "." + target.filename().string() + "." + std::to_string(pid) + "-" +
         std::to_string(serial) + ".tmp";
}

// True when `name` is a temporary file's name of the target whose temporary names begin with
// `prefix` (".<target name>."): the prefix, digits, "-", digits, ".tmp".
bool isTemporaryName(std::string_view name, std::string_view prefix) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return false;
  }
  const std::string_view middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return false;
  auto allDigits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return allDigits(middle.substr(0, dash)) && allDigits(middle.substr(dash + 1));
}

#ifndef _WIN32
bool sameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `file` when it is a regular file of this user that no writer holds locked. The lock is
// tried without waiting on the file that was opened, and the file is removed only while it still
// bears the name.
void removeIfUnlocked(const fs::path& file) {
  struct stat named {};
  if (lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) {
    return;
  }
  // Opened for writing: where locks are carried out as byte-range locks (NFS), an exclusive
  // lock needs a file open for writing.
  const int fd = open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat still {};
  if (fstat(fd, &opened) == 0 && sameInode(opened, named) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      lstat(file.c_str(), &still) == 0 && sameInode(still, opened)) {
    unlink(file.c_str());
  }
  ::close(fd);
}
#endif

}  // namespace

void removeStaleTemporaryFiles(const fs::path& target) {
#ifndef _WIN32
  const std::string prefix = "." + target.filename().string() + ".";
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Listed first and removed afterwards: a folder that changes while it is read may be listed
  // in part only.
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (isTemporaryName(entry->path().filename().string(), prefix)) found.push_back(entry->path());
  }
  for (const fs::path& file : found) removeIfUnlocked(file);
#else
  (void)target;  // no locks to tell live writers by
#endif
}

TemporaryFile::TemporaryFile(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string own = temporaryName(target, processId(), serial++);
    path_ = folder.empty() ? fs::path(own) : folder / own;
    // EEXIST: the name is taken (by a writer of the same process id in another PID namespace,
    // say), or the file was removed before it was locked; the next serial number is tried.
    error_ = createLocked();
    if (error_ != EEXIST) break;
  }
}

int TemporaryFile::createLocked() {
#ifdef _WIN32
  // "x": fails instead of opening a file that already exists.
  file_ = _wfopen(path_.c_str(), L"wbx");
  return file_ != nullptr ? 0 : errno;
#else
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // A file system without locks fails here; its files then cannot be locked by a cleaning run
  // either, which keeps them.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // A cleaning run that locked the file between its making and this lock has removed it.
  struct stat made {};
  if (fstat(fd, &made) == 0 && made.st_nlink == 0) {
    ::close(fd);
    return EEXIST;
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int code = errno;
    unlink(path_.c_str());
    ::close(fd);
    return code;
  }
  return 0;
#endif
}

int TemporaryFile::flush() {
  if (std::fflush(file_) != 0) return errno;
#ifdef _WIN32
  if (_commit(_fileno(file_)) != 0) return errno;
#else
  if (fsync(fileno(file_)) != 0) return errno;
#endif
  return 0;
}

int TemporaryFile::moveOnto(const fs::path& target) {
#ifdef _WIN32
  close();  // an open file cannot be renamed there
#endif
  std::error_code error;
  fs::rename(path_, target, error);
  if (error) return error.value();
  settled_ = true;
  close();
  return 0;
}

std::string TemporaryFile::discard() {
  if (settled_ || error_ != 0) return {};
  std::string left;
  std::error_code error;
  if (!fs::remove(path_, error) && error) {
    // Emptied through the open handle, which the folder's permissions do not govern.
    bool emptied = false;
#ifndef _WIN32
    if (file_ != nullptr) {
      std::fflush(file_);
      emptied = ftruncate(fileno(file_), 0) == 0;
    }
#endif
    left = "; its temporary file " + rt::quotedFileName(path_) + " could not be removed" +
           (emptied ? " and was left empty" : "");
  }
  close();
  settled_ = true;
  return left;
}

void TemporaryFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace audio
