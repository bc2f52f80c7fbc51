// The console: echoes of named values and the platform's warnings, on standard output.
//
// Tests swap in a capturing sink (ConsoleCapture). The display format is ours, short and stable:
//   k = 2.1623              a number
//   f0 = [500 1500]         a short row; longer values show their size: [1x13652 double]
//   source1 = 'Drum solo'   a text, quoted so that blanks show
//   ans = []                the empty value
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/num_array.h"

namespace rt {

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Writes one line (a line break is added).
void consoleLine(std::string_view text);
// Displays a value under a name: "name = value".
void display(std::string_view name, const NumArray& value);
// The text `display` writes for a value, without the name.
std::string displayText(const NumArray& value);

// A warning about the user's data (a cut WAV file, samples that cannot be played): written as one
// console line, as consoleLine does, and also kept by the DataWarnings that stands, if any, so
// that a run can show what went wrong with its data in a window. Any thread may call it.
void dataWarning(std::string_view line);

// Keeps the data warnings given while it lives (on any thread), in order. The one made last
// keeps them; the one before stands again when it is destroyed.
class DataWarnings {
 public:
  DataWarnings();
  ~DataWarnings();
  DataWarnings(const DataWarnings&) = delete;
  DataWarnings& operator=(const DataWarnings&) = delete;
  std::vector<std::string> lines() const;

 private:
  friend void dataWarning(std::string_view line);
  std::vector<std::string> lines_;
  DataWarnings* previous_;
};

// Captures console output while it lives; restores the previous sink when destroyed.
class ConsoleCapture : public ConsoleSink {
 public:
  ConsoleCapture();
  ~ConsoleCapture() override;
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
  ConsoleSink* previous_;
};

}  // namespace rt
