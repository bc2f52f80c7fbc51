// The hidden file a WAV file is written into before it replaces its target.
//
// It lies beside the target (a rename within one folder is atomic) and is named
// ".<target name>.<pid>-<n>.tmp". Its writer holds an exclusive lock (flock) on it for its whole
// life, and that lock, not the process id in the name, tells a live writer's file from one a
// killed run left behind: process ids say nothing about a writer in another PID namespace (a
// container sharing the folder), and a lock is released by the kernel however the writer ends.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace audio {

// Removes the temporary files of `target` that writers killed while writing left behind (each up
// to hundreds of MB): those of this user that can be locked at once. A file that a writer holds
// locked, of another user or of another target, and anything that is not a regular file, is never
// touched.
void removeStaleTemporaryFiles(const std::filesystem::path& target);

class TemporaryFile {
 public:
  // Makes a new file beside `target`, opened for writing and locked.
  explicit TemporaryFile(const std::filesystem::path& target);
  // Removes the file unless it was moved onto its target.
  ~TemporaryFile() { discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // 0 when the file was made, else the errno value of the failure (path() names the file tried).
  int error() const { return error_; }
  std::FILE* get() const { return file_; }
  const std::filesystem::path& path() const { return path_; }
  // Writes the buffered data and flushes it to the disk: 0, or the errno value of the first step
  // that failed (a full disk often shows only here).
  int flush();
  // Renames the file onto `target` and then closes it, so that its lock lasts until the data is
  // in place: 0, or the errno value of the failed rename (the file then stays to be discarded).
  int moveOnto(const std::filesystem::path& target);
  // Removes the file unless it was moved onto its target, and closes it. Empty when the file is
  // gone; otherwise the words to add to the writer's error, naming the file left behind. A folder
  // that turned read-only keeps the file: it is emptied then (its space is given back), and once
  // closed it is unlocked, so that the next write of the target removes it.
  std::string discard();

 private:
  int createLocked();
  void close();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  bool settled_ = false;  // moved onto the target or discarded
};

}  // namespace audio
