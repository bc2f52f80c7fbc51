#include "platform/runtime/parallel.h"

#include <omp.h>

namespace rt {
namespace {

// The machine's count, as OpenMP found it before any change.
int machineThreads() {
  static const int count = omp_get_max_threads();
  return count;
}

}  // namespace

int workerThreads() { return omp_get_max_threads(); }

void setWorkerThreads(int count) {
  const int machine = machineThreads();  // read before the first change
  omp_set_num_threads(count > 0 ? count : machine);
}

}  // namespace rt
