/*
 * Writes console lines through a replaceable sink and formats values for display. Every line goes
 * through consoleLine into the current sink, which is standard output unless a ConsoleCapture has
 * swapped itself in. Data warnings go to the console and are also copied into the most recently
 * made DataWarnings. The DataWarnings objects form a stack through previous_, guarded by one
 * mutex.
 */
#include "platform/runtime/console.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/runtime/number_text.h"

namespace rt {
namespace {

class StandardOutput : public ConsoleSink {
 public:
  // Flushing after every write makes each line show up on standard output as soon as it is
  // written.
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

StandardOutput standardOutput;
// ConsoleCapture replaces this pointer and restores the value it found, so captures must end in
// the reverse order they began.
ConsoleSink* sink = &standardOutput;

// The DataWarnings that keeps warnings now; the lock guards it and its lines, since a warning
// may come from a worker thread of the run.
std::mutex dataWarningsLock;
DataWarnings* dataWarningsKept = nullptr;

std::string complexText(Complex z) {
  std::string text = numberToText(z.real());
  // signbit also catches a negative zero imaginary part, so it prints with " - ". The imaginary
  // part is printed as a magnitude, giving text such as 1 - 2i.
  text += z.imag() < 0 || std::signbit(z.imag()) ? " - " : " + ";
  return text + numberToText(std::fabs(z.imag())) + "i";
}

}  // namespace

void consoleLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  sink->write(line);
}

std::string displayText(const NumArray& value) {
  if (!value.isDefined()) return "<undefined>";
  const int64_t rows = value.rows(), cols = value.cols();
  const std::string size = std::to_string(rows) + "x" + std::to_string(cols);
  // Non-numeric kinds return before the numeric checks. Records list their field names, separated
  // by commas.
  switch (value.kind()) {
    case Kind::Text:
      return "'" + value.toUtf8() + "'";
    case Kind::Cell:
      return "{" + size + " list}";
    case Kind::Record: {
      std::string text = "record with fields";
      const std::vector<std::string> names = value.fieldNames();
      if (names.empty()) return "record without fields";
      for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " " : ", ") + names[i];
      return text;
    }
    case Kind::Function:
      return "@" + value.functionValue().name;
    case Kind::Opaque:
      return "<" + value.opaqueType() + ">";
    default:
      break;
  }
  if (value.isEmpty()) return "[]";
  if (value.isScalar()) {
    return value.isComplex() ? complexText(value.complexAt(1)) : numberToText(value.at(1));
  }
  // Rows of up to 10 columns print in full. A 1x11 row or any matrix shows only its size, such as
  // [1x13652 double].
  if (rows == 1 && cols <= 10) {
    std::string text = "[";
    for (int64_t i = 1; i <= cols; ++i) {
      if (i > 1) text += " ";
      text += value.isComplex() ? complexText(value.complexAt(i)) : numberToText(value.at(i));
    }
    return text + "]";
  }
  return "[" + size + (value.isComplex() ? " complex]" : " double]");
}

void display(std::string_view name, const NumArray& value) {
  consoleLine(std::string(name) + " = " + displayText(value));
}

// The console write happens before the lock is taken, so only the kept list is guarded by the
// mutex.
void dataWarning(std::string_view line) {
  consoleLine(line);
  const std::lock_guard lock(dataWarningsLock);
  if (dataWarningsKept != nullptr) dataWarningsKept->lines_.emplace_back(line);
}

DataWarnings::DataWarnings() {
  const std::lock_guard lock(dataWarningsLock);
  // Pushes this object onto the stack. The destructor pops back to previous_, which assumes
  // DataWarnings objects are destroyed in reverse order of creation.
  previous_ = std::exchange(dataWarningsKept, this);
}

DataWarnings::~DataWarnings() {
  const std::lock_guard lock(dataWarningsLock);
  dataWarningsKept = previous_;
}

std::vector<std::string> DataWarnings::lines() const {
  const std::lock_guard lock(dataWarningsLock);
  return lines_;
}

ConsoleCapture::ConsoleCapture() : previous_(sink) { sink = this; }
ConsoleCapture::~ConsoleCapture() { sink = previous_; }

}  // namespace rt
