// A socket file, one of the things a user may find where a WAV file was expected.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace test_support {

// Makes a socket file at `path` as a server that has ended leaves one: bound, then closed (the
// file stays). False when none can be made there (the name is too long for a socket address).
inline bool makeSocketFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(listener);
  return made;
}

}  // namespace test_support
