// Numbers as text and back, locale-free (Qt sets the C locale from the environment, which can
// make printf and strtod use a decimal comma).
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/num_array.h"

namespace rt {

// The default number-to-text conversion: integers as digits, other numbers with at least five
// significant digits and up to four decimals (3141.5927, 0.094995, 123456.7), "Inf", "-Inf",
// "NaN". A row gives its elements separated by two blanks.
std::string numberToText(double value);
NumArray numberToText(const NumArray& value);

// Text to number for the edit boxes: optional blanks around an optional sign followed by digits
// with an optional decimal point and exponent, or the words Inf and NaN in any letter case. A
// value beyond the double range becomes Inf; anything else, the empty text included, is NaN.
double textToNumber(std::string_view text);
NumArray textToNumber(const NumArray& text);

// Texts joined end to end. Blanks at the end of a piece are kept.
NumArray joinText(std::initializer_list<NumArray> pieces);

}  // namespace rt
