// What the tests of the threads read about them: how many the process runs, and the stack of the
// calling one.
#pragma once

#include <dirent.h>
#include <pthread.h>

#include <cstddef>

namespace test_support {

inline int threadsOfProcess() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

inline std::size_t stackOfThisThread() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

}  // namespace test_support
