/*
 * Converts between numbers and text in locale-independent forms. numberToText writes whole numbers
 * below 1e15 as integers and other numbers in general format, with a precision tied to their
 * magnitude. Its NumArray overload joins the real parts of all elements with two spaces.
 * textToNumber accepts only a strict grammar, also allowing d or D as the exponent marker, and
 * returns NaN for anything else. joinText concatenates pieces, turning non-text ones into text and
 * skipping empty ones.
 */
#include "platform/runtime/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

std::string numberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char buffer[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, r.ptr);
  }
  // At least five significant digits, and four decimals beyond the integer part's digits.
  const int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
  const int precision = std::clamp(magnitude + 5, 5, 17);
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, r.ptr);
}

NumArray numberToText(const NumArray& value) {
  // Text passes through unchanged; cells, records and other kinds without numbers raise through
  // realData.
  if (value.isText()) return value;
  const std::vector<double> x = value.realData();
  std::string text;
  for (size_t i = 0; i < x.size(); ++i) {
    if (i > 0) text += "  ";
    text += numberToText(x[i]);
  }
  return NumArray::text(text);
}

namespace {
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

// Example: " -1.5d3 " trims to -1.5d3, the d becomes e, and the result is -1500. Inputs "1.", ".5"
// and "1e5" parse, while ".", "1e" and "1 2" give NaN.
double textToNumber(std::string_view text) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  // The sign is removed here because std::from_chars rejects a leading plus sign. Blanks between
  // the sign and the digits are allowed, so "- 5" gives -5.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  }
  if (equalsIgnoringCase(text, "inf")) return negative ? -inf : inf;
  if (equalsIgnoringCase(text, "nan")) return nan;

  // digits [. digits] or . digits, then an optional exponent; nothing else.
  size_t i = 0, digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return nan;
  bool exponentNegative = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponentNegative = text[j] == '-';
      ++j;
    }
    size_t expDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++expDigits;
    if (expDigits == 0) return nan;
    i = j;
  }
  if (i != text.size()) return nan;

  std::string plain(text);
  for (char& c : plain) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  double value = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // On overflow or underflow, from_chars leaves value unchanged, so the exponent's sign decides
  // the result: 1e400 gives Inf and 1e-400 gives 0.
  if (r.ec == std::errc::result_out_of_range) value = exponentNegative ? 0.0 : inf;
  return negative ? -value : value;
}

// A non-text argument gives NaN when empty, is returned as it is when it is a real or complex
// scalar, and gives NaN otherwise.
NumArray textToNumber(const NumArray& text) {
  if (!text.isText()) {
    if (text.isEmpty()) return NumArray::scalar(std::numeric_limits<double>::quiet_NaN());
    if (text.isNumeric() && text.isScalar()) return text;
    return NumArray::scalar(std::numeric_limits<double>::quiet_NaN());
  }
  return NumArray::scalar(textToNumber(text.toUtf8()));
}

// Empty non-text pieces add nothing. A numeric piece is written through numberToText, so [1 2]
// adds "1  2".
NumArray joinText(std::initializer_list<NumArray> pieces) {
  std::u16string joined;
  for (const NumArray& piece : pieces) {
    if (piece.isText()) {
      joined += piece.text16();
    } else if (!piece.isEmpty()) {
      joined += numberToText(piece).text16();
    }
  }
  return NumArray::text16(std::move(joined));
}

}  // namespace rt
