// The program descriptor: the program function table (43 rows), the library search folders and
// the start/stop table (45 pairs), as the run-time's main routine takes them.
#pragma once

#include "platform/runtime/main_routine.h"

namespace panel {

const rt::ProgramDescriptor& programDescriptor();

}  // namespace panel
