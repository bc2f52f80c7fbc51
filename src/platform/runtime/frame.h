// The error path of a function body.
//
// Every body that can fail opens a Frame first and records its current source line before each
// step with at(N). Frames form a stack on the one program thread; an rt::Error made while they
// stand copies them (innermost first), so an error that leaves a body carries that body's file,
// name and line without any catch in the body:
//
//   NumArray dbadd(const NumArray& in1, const NumArray& in2) {
//     rt::Frame frame("dbadd", "dbadd");
//     frame.at(4);
//     return ...;
//   }
//
// A frame may also name its module's local function table; while it stands, function values made
// from text bind to that table first (see function_table.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/runtime/error.h"

namespace rt {

struct LocalTable;

class Frame {
 public:
  // file and function must outlive the frame (they are literals or table entries).
  Frame(std::string_view file, std::string_view function,
        const LocalTable* locals = nullptr) noexcept;
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  void at(int line) noexcept { line_ = line; }
  int line() const noexcept { return line_; }
  std::string_view function() const noexcept { return function_; }

  // The frames standing now, innermost first.
  static std::vector<ErrorFrame> snapshot();
  // The local function table of the innermost frame that names one, or nullptr.
  static const LocalTable* currentLocalTable() noexcept;

 private:
  std::string_view file_;
  std::string_view function_;
  const LocalTable* locals_;
  int line_ = 0;
  Frame* outer_;
};

}  // namespace rt
