// Element-wise arithmetic and the few array operations the bodies share.
//
// Binary operations work element by element on two arrays of one size, or on an array and a
// scalar (the scalar applies to every element); two non-scalars of different sizes raise the
// size-mismatch error. Complex operands give complex results. Bulk work in the bodies runs on
// spans; these are for the statements that read like arithmetic.
#pragma once

#include <initializer_list>

#include "platform/runtime/num_array.h"

namespace rt {

NumArray operator+(const NumArray& a, const NumArray& b);
NumArray operator-(const NumArray& a, const NumArray& b);
NumArray operator*(const NumArray& a, const NumArray& b);  // element by element
NumArray operator/(const NumArray& a, const NumArray& b);  // element by element
NumArray operator-(const NumArray& a);
inline NumArray operator+(const NumArray& a, double b) { return a + NumArray::scalar(b); }
inline NumArray operator-(const NumArray& a, double b) { return a - NumArray::scalar(b); }
inline NumArray operator*(const NumArray& a, double b) { return a * NumArray::scalar(b); }
inline NumArray operator/(const NumArray& a, double b) { return a / NumArray::scalar(b); }
inline NumArray operator*(double a, const NumArray& b) { return NumArray::scalar(a) * b; }

// f applied to every element of a real array (the shape is kept).
NumArray map(const NumArray& a, double (*f)(double));
NumArray abs(const NumArray& a);       // magnitude, also of complex values
NumArray realPart(const NumArray& a);  // real part
NumArray log10(const NumArray& a);     // of real values
// 20 log10(|a|): levels in dB of amplitude; a zero magnitude gives minus infinity.
NumArray amplitudeDb(const NumArray& a);

// Largest and smallest element (signed), ignoring NaN; NaN only when every element is NaN.
// Raises the index error for an empty array.
double maxOf(const NumArray& a);
double minOf(const NumArray& a);
double sumOf(const NumArray& a);

NumArray transpose(const NumArray& a);  // plain transpose (no conjugation)
// All elements in column order as a row, taken as a conjugate transpose of a column.
NumArray toRow(const NumArray& a);
// Rows joined end to end (each operand a row or empty).
NumArray joinRows(std::initializer_list<NumArray> parts);
// from, from + step, ... up to `to`, including an end reached within rounding. The count is
// computed in whole steps, not by adding step repeatedly.
NumArray colon(double from, double step, double to);
inline NumArray colon(double from, double to) { return colon(from, 1.0, to); }

}  // namespace rt
