/*
 * Holds the program function table and resolves calls by name through it. The first programTable()
 * call runs registerProgramFunctions(). Look-ups scan rows in order, so the first row with a given
 * name wins. A function value carries either a declaration bound when it was made, or only a name
 * that is resolved when it is called.
 */
#include "platform/runtime/function_table.h"

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"

namespace rt {
namespace {
std::vector<FunctionRow>& table() {
  // A function-local static, so the table exists on first use whatever the order of static
  // initialisation.
  static std::vector<FunctionRow> rows;
  return rows;
}
}  // namespace

const FunctionRow* LocalTable::find(std::string_view name) const {
  for (const FunctionRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

void setProgramTable(std::vector<FunctionRow> rows) { table() = std::move(rows); }

const std::vector<FunctionRow>& programTable() {
  // The static's initialiser runs registration exactly once, on the first look-up, and C++ makes
  // that initialisation thread-safe.
  static const bool registered = (registerProgramFunctions(), true);
  (void)registered;
  return table();
}

const FunctionRow* findProgramFunction(std::string_view name) {
  for (const FunctionRow& row : programTable()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::vector<NumArray> callFunction(std::string_view name, int resultCount,
                                   std::vector<NumArray> args) {
  const FunctionRow* row = findProgramFunction(name);
  // A row without an entry counts as unknown, just like a name with no row.
  if (row == nullptr || row->entry == nullptr) throwUnknownFunction(name);
  return callEntry(*row->entry, resultCount, args);
}

NumArray makeFunctionValue(std::string_view name) {
  FunctionValue value{std::string(name), nullptr};
  if (const LocalTable* locals = Frame::currentLocalTable()) {
    if (const FunctionRow* row = locals->find(name)) value.declaration = row->entry;
  }
  return NumArray::function(std::move(value));
}

NumArray functionValueOf(const Declaration& declaration) {
  return NumArray::function({std::string(declaration.name), &declaration});
}

std::vector<NumArray> callFunctionValue(const NumArray& function, int resultCount,
                                        const std::vector<NumArray>& args) {
  const FunctionValue& value = function.functionValue();
  const Declaration* declaration = value.declaration;
  if (declaration == nullptr) {
    const FunctionRow* row = findProgramFunction(value.name);
    if (row == nullptr || row->entry == nullptr) throwUnknownFunction(value.name);
    declaration = row->entry;
  }
  return callEntry(*declaration, resultCount, args);
}

}  // namespace rt
