#include "platform/runtime/thread_limits.h"

#include <malloc.h>
#include <pthread.h>

namespace rt {

void limitThreadReservations() {
  // Threads made with the default attributes (std::thread, libgomp's workers, Qt's threads) take
  // their stack size from here; one that asks for a size of its own keeps it.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace rt
