// The program function table, local function tables and calls by name.
//
// The tables are data, in the order the program links its modules. Registration is explicit:
// registerProgramFunctions(), defined by the program itself, fills the program table; the first
// look-up calls it, so a test process can call any function by name without further set-up.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace rt {

struct LocalTable;

struct FunctionRow {
  std::string_view name;
  const Declaration* entry = nullptr;  // the argument-list entry
  int inputs = 0;                      // declared counts, encoded as in entry.h
  int outputs = 0;
  const LocalTable* locals = nullptr;  // the module's local functions; nullptr when none
};

struct LocalTable {
  std::vector<FunctionRow> rows;
  const FunctionRow* find(std::string_view name) const;
};

// Defined by the program (panel/program_table.cpp): fills the program table.
void registerProgramFunctions();
// Replaces the program table (the registration calls it once).
void setProgramTable(std::vector<FunctionRow> rows);
const std::vector<FunctionRow>& programTable();
const FunctionRow* findProgramFunction(std::string_view name);

// Calls a function of the program table by name through its argument-list entry.
std::vector<NumArray> callFunction(std::string_view name, int resultCount,
                                   std::vector<NumArray> args);

// A function value made from a name. A name in the current local function table (see Frame)
// binds to that local function; any other name is looked up when the value is called, and a name
// that names no function fails only then.
NumArray makeFunctionValue(std::string_view name);
// A function value made directly from a declaration (no look-up).
NumArray functionValueOf(const Declaration& declaration);
std::vector<NumArray> callFunctionValue(const NumArray& function, int resultCount,
                                        const std::vector<NumArray>& args);

}  // namespace rt
