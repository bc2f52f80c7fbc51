// The program entry.
#include "panel/program_entry.h"

int main(int argc, char** argv) { return panel::programEntry(argc, argv); }
