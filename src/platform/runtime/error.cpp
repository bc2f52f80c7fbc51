/*
 * Builds the runtime's Error values and their report text. Each throw helper formats one message
 * and pairs it with an ErrorKind. The Error constructor records the frames active at that moment,
 * and formatErrorReport turns an Error, or any std::exception, into the multi-line report.
 */
#include "platform/runtime/error.h"

#include <charconv>
#include <string>

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/frame.h"

namespace rt {

// Frame::snapshot runs at construction, so the trace shows the frames active where the error was
// made, not where it is caught.
Error::Error(std::string message, ErrorKind kind, std::string category)
    : message_(std::move(message)),
      kind_(kind),
      category_(std::move(category)),
      frames_(Frame::snapshot()) {}

std::string Error::trace() const {
  std::string text;
  for (const ErrorFrame& f : frames_) {
    if (!text.empty()) text += " < ";
    text += f.function + " line " + std::to_string(f.line);
  }
  return text;
}

namespace {
std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }
std::string size(int64_t r, int64_t c) { return std::to_string(r) + "-by-" + std::to_string(c); }
}  // namespace

void throwUndefined(std::string_view name) {
  throw Error("The variable or input " + quoted(name) + " has no value.", ErrorKind::Undefined);
}

void throwUnassigned(std::string_view function, std::string_view result) {
  throw Error(
      "The function " + quoted(function) + " did not assign its result " + quoted(result) + ".",
      ErrorKind::UnassignedResult);
}

void throwIndex(int64_t index, int64_t count) {
  // Indices below 1 get their own message. Otherwise the element count is named, as in "Index 1 is
  // out of range: the value has 0 elements." for an empty array.
  if (index < 1) {
    throw Error("Index " + std::to_string(index) + " is below 1.", ErrorKind::Index);
  }
  throw Error("Index " + std::to_string(index) + " is out of range: the value has " +
                  std::to_string(count) + " elements.",
              ErrorKind::Index);
}

void throwIndex2(int64_t row, int64_t col, int64_t rows, int64_t cols) {
  throw Error("Index (" + std::to_string(row) + ", " + std::to_string(col) +
                  ") is out of range for a " + size(rows, cols) + " value.",
              ErrorKind::Index);
}

void throwSizeMismatch(int64_t r1, int64_t c1, int64_t r2, int64_t c2) {
  throw Error(
      "The sizes of the operands do not match: " + size(r1, c1) + " and " + size(r2, c2) + ".",
      ErrorKind::SizeMismatch);
}

void throwAssignmentDimension(int64_t given, int64_t expected) {
  throw Error("Cannot store " + std::to_string(given) + " elements into a row of " +
                  std::to_string(expected) + " elements.",
              ErrorKind::AssignmentDimension);
}

void throwNoFields(std::string_view field) {
  throw Error("Cannot read the field " + quoted(field) + " of a value that has no fields.",
              ErrorKind::NoFields);
}

void throwMissingField(std::string_view field) {
  throw Error("The record has no field " + quoted(field) + ".", ErrorKind::NoFields);
}

void throwUnknownFunction(std::string_view name) {
  throw Error("There is no function named " + quoted(name) + ".", ErrorKind::UnknownFunction);
}

void throwWrongKind(std::string_view what) { throw Error(std::string(what), ErrorKind::WrongKind); }

// Below 1 GiB the amount is shown in MiB, otherwise in GiB, with one decimal. For example,
// 536870912 bytes gives "512.0 MiB" and 3221225472 gives "3.0 GiB".
std::string memoryAmount(double bytes) {
  // Locale-free.
  const bool large = bytes >= 1024.0 * 1024.0 * 1024.0;
  const double amount = bytes / (large ? 1024.0 * 1024.0 * 1024.0 : 1024.0 * 1024.0);
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed, 1);
  return std::string(digits, end.ptr) + (large ? " GiB" : " MiB");
}

void throwOutOfMemory(std::string_view what, double bytes) {
  throw Error("Out of memory: " + std::string(what) + " needs about " + memoryAmount(bytes) +
                  ", more than this machine has available.",
              ErrorKind::OutOfMemory);
}

// Also states the space that was available and where, both formatted by memoryAmount.
void throwOutOfMemory(std::string_view what, double bytes, double room, std::string_view where) {
  throw Error("Out of memory: " + std::string(what) + " needs about " + memoryAmount(bytes) +
                  ", more than the " + memoryAmount(room) + " " + std::string(where) + ".",
              ErrorKind::OutOfMemory);
}

// The report has an optional category line, the location of the first frame (or "No File Info.,
// Line: 0"), the message indented by four spaces, and a Trace line only when frames exist.
std::string formatErrorReport(const Error& error) {
  std::string report;
  if (!error.category().empty()) report += error.category() + "\n";
  if (error.frames().empty()) {
    report += "Exception!  File: No File Info., Line: 0\n";
  } else {
    const ErrorFrame& where = error.frames().front();
    report += "Exception!  File: " + where.file + ", Line: " + std::to_string(where.line) + "\n";
  }
  report += "    " + error.message() + "\n";
  if (!error.frames().empty()) report += "Trace: " + error.trace() + "\n";
  return report;
}

// Own errors are formatted directly, and bad_alloc is first turned into the out-of-memory Error.
// Any other exception gets only its what() text under the no-location header.
std::string formatErrorReport(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Error*>(&error)) return formatErrorReport(*own);
  if (const auto* refused = dynamic_cast<const std::bad_alloc*>(&error)) {
    return formatErrorReport(outOfMemoryError(*refused));
  }
  return std::string("Exception!  File: No File Info., Line: 0\n    ") + error.what() + "\n";
}

}  // namespace rt
