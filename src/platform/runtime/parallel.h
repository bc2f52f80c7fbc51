// How many threads the parallel loops use (the columns of a spectrogram, ...). By default as many
// as the machine has cores (or as OMP_NUM_THREADS says); a loop's results never depend on it.
#pragma once

namespace rt {

int workerThreads();
// 1 runs every loop on the calling thread alone; 0 follows the machine again.
void setWorkerThreads(int count);

}  // namespace rt
