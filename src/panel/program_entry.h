// The program entry: hands the run-time's main routine the command-line words, tavrin2's
// argument-list entry, one wanted result and the program descriptor, with the Qt front end as
// the graphics system and its picture reader for the logo.
#pragma once

namespace panel {

// The process's exit status.
int programEntry(int argc, char** argv);

}  // namespace panel
