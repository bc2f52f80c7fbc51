// Errors of the run-time and of every function body.
//
// An error travels as an rt::Error exception. When it is made, it takes a snapshot of the error
// path: every body that is running at that moment (see frame.h), innermost first, with the source
// line each had reached. Those are exactly the bodies the error leaves on its way out, so the
// message stays unchanged while the trace keeps every frame.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class ErrorKind {
  Undefined,            // reading a variable or input that holds no value
  UnassignedResult,     // a requested result that a body never assigned
  Index,                // an element outside an array, or an index below 1
  SizeMismatch,         // element-wise operation on two non-scalars of different sizes
  AssignmentDimension,  // a row of another length stored into a matrix row
  NoFields,             // a field read on a value that has no fields, or a missing field
  UnknownFunction,      // a call of a function value whose name names no function
  CountCheck,           // more inputs or results than a function declares
  WrongKind,            // e.g. a number where a text is needed
  OutOfMemory,          // an allocation larger than the machine can give
  File,                 // a file that cannot be read or written
  Device,               // sound device or window system
  Graphics,             // a property or value the graphics model refuses
  User,                 // an error raised by a body with its own message
};

// One function body that an error passed through.
struct ErrorFrame {
  std::string file;      // the module's source file (its name)
  std::string function;  // e.g. "biquad_res2f" or "tavrin2/run1_Callback"
  int line = 0;          // the body's current source line
};

class Error : public std::exception {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::User,
                 std::string category = "RuntimeError");

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  ErrorKind kind() const { return kind_; }
  const std::string& category() const { return category_; }
  // Innermost first: frames_.front() is where the error arose.
  const std::vector<ErrorFrame>& frames() const { return frames_; }
  void setFrames(std::vector<ErrorFrame> frames) { frames_ = std::move(frames); }
  // A short trace of the frames ("biquad_res2f line 95 < mivast1_pink2002f line 201"), or empty.
  std::string trace() const;

 private:
  std::string message_;
  ErrorKind kind_;
  std::string category_;
  std::vector<ErrorFrame> frames_;
};

// The errors the run-time raises itself, each a sentence of its own.
[[noreturn]] void throwUndefined(std::string_view name);
[[noreturn]] void throwUnassigned(std::string_view function, std::string_view result);
[[noreturn]] void throwIndex(int64_t index, int64_t count);
[[noreturn]] void throwIndex2(int64_t row, int64_t col, int64_t rows, int64_t cols);
[[noreturn]] void throwSizeMismatch(int64_t r1, int64_t c1, int64_t r2, int64_t c2);
[[noreturn]] void throwAssignmentDimension(int64_t given, int64_t expected);
[[noreturn]] void throwNoFields(std::string_view field);
[[noreturn]] void throwMissingField(std::string_view field);
[[noreturn]] void throwUnknownFunction(std::string_view name);
[[noreturn]] void throwWrongKind(std::string_view what);
[[noreturn]] void throwOutOfMemory(std::string_view what, double bytes);
// The same, naming the room there is: "... more than the 3.1 GiB <where>." (memory.h).
[[noreturn]] void throwOutOfMemory(std::string_view what, double bytes, double room,
                                   std::string_view where);
// A size in bytes as people read it: one decimal, GiB from 1 GiB on, MiB below ("38.7 MiB").
std::string memoryAmount(double bytes);

// The top-level report: category line, "Exception!  File: <file>, Line: <line>", four blanks and
// the message, then the trace as an advice line. Every line ends with a line break.
std::string formatErrorReport(const Error& error);
// The same for an exception that is not an rt::Error (no file information).
std::string formatErrorReport(const std::exception& error);

}  // namespace rt
