// Facts about the host the program runs on.
#pragma once

namespace fw {

// True when the program runs on Windows.
constexpr bool isWindowsHost() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

}  // namespace fw
