/*
 * Implements the argument-list entry: count checks, building the Invocation, calling the body, and
 * collecting results. callEntry fills the fixed inputs (absent markers past those passed), puts
 * surplus arguments in moreInputs only when a trailing list is declared, and pre-fills the fixed
 * results as undefined values named after the declared results. The body then assigns results in
 * place.
 */
#include "platform/runtime/entry.h"

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/error.h"

namespace rt {

// Counting stops at the first undefined fixed input. The trailing list is added only when every
// fixed input was given.
int Invocation::inputCount() const {
  int n = 0;
  for (const NumArray& in : inputs) {
    if (!in.isDefined()) return n;
    ++n;
  }
  return n + static_cast<int>(moreInputs.size());
}

std::string countCheckMessage(const Declaration& d, bool outputs) {
  const std::string name(d.name);
  const int declared = outputs ? d.outputs : d.inputs;
  return "Run-time Error: File: " + name + " Line: " + std::to_string(d.headerLine) +
         " Column: 1 The function \"" + name +
         "\" was called with more than the declared number of " +
         (outputs ? "outputs (" : "inputs (") + std::to_string(declared) + ").";
}

std::vector<NumArray> callEntry(const Declaration& d, int resultCount,
                                const std::vector<NumArray>& args) {
  const auto passed = static_cast<int>(args.size());
  // These checks apply only to counts without a trailing list, which accept any number. With
  // outputs = 2, a call asking for 3 results fails before the body runs.
  if (!hasTrailingList(d.outputs) && resultCount > d.outputs) {
    throw Error(countCheckMessage(d, true), ErrorKind::CountCheck);
  }
  if (!hasTrailingList(d.inputs) && passed > d.inputs) {
    throw Error(countCheckMessage(d, false), ErrorKind::CountCheck);
  }

  Invocation call;
  call.resultCount = resultCount;
  const int fixedInputs = fixedCount(d.inputs);
  call.inputs.reserve(static_cast<size_t>(fixedInputs));
  for (int i = 0; i < fixedInputs; ++i) {
    if (i < passed) {
      call.inputs.push_back(args[static_cast<size_t>(i)]);
    } else {
      const std::string_view name =
          i < static_cast<int>(d.inputNames.size()) ? d.inputNames[static_cast<size_t>(i)] : "";
      call.inputs.push_back(absent(name));
    }
  }
  // For inputs = -3 (2 fixed plus a list), 5 arguments put the last 3 in moreInputs. Fewer than 3
  // arguments leave the list empty.
  if (hasTrailingList(d.inputs) && passed > fixedInputs) {
    call.moreInputs.assign(args.begin() + fixedInputs, args.end());
  }
  const int fixedResults = fixedCount(d.outputs);
  for (int k = 0; k < fixedResults; ++k) {
    const std::string_view name =
        k < static_cast<int>(d.resultNames.size()) ? d.resultNames[static_cast<size_t>(k)] : "";
    call.results.push_back(NumArray::undefined(std::string(name)));
  }

  // Allocation failure inside the body is rethrown as the platform's own out-of-memory error.
  try {
    d.body(call);
  } catch (const std::bad_alloc& failure) {
    throw outOfMemoryError(failure);
  }

  std::vector<NumArray> out;
  if (hasTrailingList(d.outputs)) {
    // At least one trailing result is returned when the body gave any, even for resultCount 0.
    // Asking for more results than were given raises UnassignedResult.
    const int wanted = std::max(resultCount, 1);
    if (resultCount > static_cast<int>(call.moreResults.size())) {
      throw Error("The function \"" + std::string(d.name) + "\" gave " +
                      std::to_string(call.moreResults.size()) + " results where " +
                      std::to_string(resultCount) + " were requested.",
                  ErrorKind::UnassignedResult);
    }
    for (int k = 0; k < wanted && k < static_cast<int>(call.moreResults.size()); ++k) {
      out.push_back(std::move(call.moreResults[static_cast<size_t>(k)]));
    }
    return out;
  }
  // Only requested results must be defined. Result 1 is handed back even when not requested, so
  // with resultCount 0 it may come back undefined.
  for (int k = 0; k < fixedResults; ++k) {
    const bool requested = k < resultCount;
    if (requested && !call.results[static_cast<size_t>(k)].isDefined()) {
      throwUnassigned(d.name, call.results[static_cast<size_t>(k)].undefinedName());
    }
    if (k == 0 || requested) out.push_back(std::move(call.results[static_cast<size_t>(k)]));
  }
  return out;
}

}  // namespace rt
