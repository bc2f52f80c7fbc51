// The program entry.
#include <cstdio>

int main() {
  std::puts("tavrin2: the main window is not built yet.");
  return 1;
}
