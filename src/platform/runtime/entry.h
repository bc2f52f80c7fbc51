// Argument-list entries, built from one declaration per function.
//
// A function's direct entry is a plain C++ function over NumArray values. Its argument-list entry
// (what the function tables, the window framework and function values call) is callEntry() with
// the function's Declaration: it checks the counts, gives inputs that were not passed the absent
// marker, calls the body adapter, checks the requested results and hands them back.
//
// Declared counts are encoded as in the function tables: n >= 0 means at most n; -1 a trailing
// list only; -(k+1) k fixed ones followed by a trailing list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/num_array.h"

namespace rt {

// What a body adapter receives and fills.
struct Invocation {
  int resultCount = 0;
  std::vector<NumArray> inputs;       // the fixed inputs; absent markers where none was passed
  std::vector<NumArray> moreInputs;   // the trailing list of inputs
  std::vector<NumArray> results;      // the fixed results; undefined until the body sets them
  std::vector<NumArray> moreResults;  // the trailing list of results

  const NumArray& input(size_t i) const { return inputs[i]; }
  // The number of inputs given, counted from the front up to the first absent one.
  int inputCount() const;
};

using Body = void (*)(Invocation&);

struct Declaration {
  std::string_view name;  // as in messages and the error path ("tavrin2/run1_Callback")
  std::string_view file;  // the module's source file, recorded by the error path
  int inputs = 0;
  int outputs = 0;
  int headerLine = 0;
  std::vector<std::string_view> inputNames;   // one per fixed input
  std::vector<std::string_view> resultNames;  // one per fixed result
  Body body = nullptr;
};

// The number of fixed inputs or results of a declared count, and whether a trailing list follows.
constexpr int fixedCount(int declared) { return declared >= 0 ? declared : -declared - 1; }
constexpr bool hasTrailingList(int declared) { return declared < 0; }

// The count-check message: "Run-time Error: File: F Line: L Column: 1 The function "F" was called
// with more than the declared number of outputs (N)." (or "inputs").
std::string countCheckMessage(const Declaration& d, bool outputs);

// The argument-list entry of `d`. Returns result 1 always (when the function declares results),
// then results 2 to min(requested, declared); for a trailing list of results, as many as were
// requested.
std::vector<NumArray> callEntry(const Declaration& d, int resultCount,
                                const std::vector<NumArray>& args);

// The absent marker for a direct call that leaves out the input `name`.
inline NumArray absent(std::string_view name) { return NumArray::undefined(std::string(name)); }

}  // namespace rt
