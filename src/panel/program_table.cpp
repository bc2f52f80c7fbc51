// The program function table: the program's own functions and the platform routines it
// reaches by name, in link order.
#include "platform/runtime/function_table.h"

namespace rt {

void registerProgramFunctions() { setProgramTable({}); }

}  // namespace rt
