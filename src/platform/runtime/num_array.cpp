/*
 * Implements the copy-on-write value type. Every NumArray points at a shared Storage, and every
 * default-constructed one points at a single static empty Storage. Readers go through data(),
 * while writers go through own(), which copies the Storage when another NumArray also holds it.
 * Factory functions build a fresh Storage per kind and check that sizes match the values given.
 * Accessors call require() first, so an undefined value raises its own error before any size or
 * kind check. Allocations that may be large run inside guarded(). Text is held as UTF-16 code
 * units and converted to and from UTF-8 only at the edges.
 */
#include "platform/runtime/num_array.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"

namespace rt {

// Holds one payload per kind, and only the member matching kind is filled. Rows and cols describe
// the value whatever its kind; an undefined value keeps both at zero, and records, functions and
// opaque values are 1-by-1.
struct NumArray::Storage {
  Kind kind = Kind::Real;
  int64_t rows = 0;
  int64_t cols = 0;
  std::vector<double> re;                                // Kind::Real
  std::vector<Complex> cx;                               // Kind::Complex
  std::u16string text;                                   // Kind::Text
  std::vector<NumArray> cells;                           // Kind::Cell
  std::vector<std::pair<std::string, NumArray>> fields;  // Kind::Record
  FunctionValue function;                                // Kind::Function
  std::shared_ptr<const void> opaque;                    // Kind::Opaque
  std::string name;  // the name an undefined value stands for, or the opaque value's type
};

namespace {

// Runs make and returns its result. A std::bad_alloc or std::length_error inside becomes the
// out-of-memory error, with the need estimated at 8 bytes per element: 1,000,000 elements are
// reported as 8,000,000 bytes.
template <typename Make>
auto guarded(Make make, int64_t elements) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    throwOutOfMemory("an array of " + std::to_string(elements) + " elements",
                     static_cast<double>(elements) * 8.0);
  } catch (const std::length_error&) {
    throwOutOfMemory("an array of " + std::to_string(elements) + " elements",
                     static_cast<double>(elements) * 8.0);
  }
}

// Every default-constructed NumArray holds this one Storage, so its use_count is above 1. The
// first write through own() therefore copies it and leaves the static one untouched.
std::shared_ptr<NumArray::Storage> emptyStorage() {
  static const auto empty = std::make_shared<NumArray::Storage>();
  return empty;
}

// Decodes by the lead byte alone: its high bits choose a 1- to 4-byte sequence. A lead byte that
// fits none, or whose sequence would run past the end, becomes U+FFFD and consumes one byte.
// Example: E2 82 AC gives (0x2<<12)|(0x02<<6)|0x2C = 0x20AC.
std::u16string utf8To16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < in.size()) {
      cp = ((c & 0x1F) << 6) | (in[i + 1] & 0x3F);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < in.size()) {
      cp = ((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < in.size()) {
      cp = ((c & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) | ((in[i + 2] & 0x3F) << 6) |
           (in[i + 3] & 0x3F);
      n = 4;
    }
    i += n;
    // A code point above the basic plane goes out as a surrogate pair. For U+1F600, subtracting
    // 0x10000 leaves 0xF600, which gives 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Joins a high surrogate and a following low one into one code point. Any other unit, a lone
// surrogate included, is encoded as it stands, so a lone 0xD800 becomes three bytes.
std::string utf16To8(const std::u16string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

NumArray::NumArray() : storage_(emptyStorage()) {}

const NumArray::Storage& NumArray::data() const { return *storage_; }

// This is the copy-on-write point. A Storage that another NumArray also holds is copied, through
// guarded and sized by rows*cols, before the caller writes, so earlier copies keep their old
// contents. References taken from data() before this call may still point at the old Storage
// afterwards.
NumArray::Storage& NumArray::own() {
  if (storage_.use_count() != 1) {
    const int64_t n = storage_->rows * storage_->cols;
    storage_ = guarded([&] { return std::make_shared<Storage>(*storage_); }, n);
  }
  return *storage_;
}

NumArray NumArray::scalar(double value) { return matrix(1, 1, {value}); }

NumArray NumArray::complexScalar(Complex value) { return complexMatrix(1, 1, {value}); }

// An empty vector gives a 1-by-0 row, not the 0-by-0 empty value.
NumArray NumArray::row(std::vector<double> values) {
  const auto n = static_cast<int64_t>(values.size());
  return matrix(n == 0 ? 1 : 1, n, std::move(values));
}

NumArray NumArray::column(std::vector<double> values) {
  const auto n = static_cast<int64_t>(values.size());
  return matrix(n, 1, std::move(values));
}

// rows*cols must equal the number of values given. A 2-by-3 matrix takes 6 values in column order,
// so values[2] is row 1 of column 2.
NumArray NumArray::matrix(int64_t rows, int64_t cols, std::vector<double> columnMajor) {
  if (rows < 0 || cols < 0 || static_cast<int64_t>(columnMajor.size()) != rows * cols) {
    throw Error("A matrix of " + std::to_string(rows) + " by " + std::to_string(cols) +
                    " needs that many values.",
                ErrorKind::SizeMismatch);
  }
  auto s = std::make_shared<Storage>();
  s->rows = rows;
  s->cols = cols;
  s->re = std::move(columnMajor);
  return NumArray(std::move(s));
}

NumArray NumArray::complexRow(std::vector<Complex> values) {
  const auto n = static_cast<int64_t>(values.size());
  return complexMatrix(1, n, std::move(values));
}

NumArray NumArray::complexMatrix(int64_t rows, int64_t cols, std::vector<Complex> columnMajor) {
  if (rows < 0 || cols < 0 || static_cast<int64_t>(columnMajor.size()) != rows * cols) {
    throw Error("A matrix of " + std::to_string(rows) + " by " + std::to_string(cols) +
                    " needs that many values.",
                ErrorKind::SizeMismatch);
  }
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Complex;
  s->rows = rows;
  s->cols = cols;
  s->cx = std::move(columnMajor);
  return NumArray(std::move(s));
}

// A negative size raises the index error naming the smaller dimension. The vector is built inside
// guarded, so a request too large to allocate becomes the out-of-memory error rather than escaping
// as std::bad_alloc.
NumArray NumArray::zeros(int64_t rows, int64_t cols) {
  if (rows < 0 || cols < 0) throwIndex(std::min(rows, cols), 0);
  const int64_t n = rows * cols;
  return matrix(rows, cols,
                guarded([&] { return std::vector<double>(static_cast<size_t>(n), 0.0); }, n));
}

NumArray NumArray::text(std::string_view utf8) { return text16(utf8To16(utf8)); }

// Text is always a row: empty text is 0-by-0, otherwise 1-by-n with one element per UTF-16 unit. A
// character outside the basic plane therefore counts as two elements.
NumArray NumArray::text16(std::u16string units) {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Text;
  s->rows = units.empty() ? 0 : 1;
  s->cols = static_cast<int64_t>(units.size());
  s->text = std::move(units);
  return NumArray(std::move(s));
}

// As with text, an empty list is 0-by-0 and a non-empty one is 1-by-n.
NumArray NumArray::cellRow(std::vector<NumArray> elements) {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Cell;
  s->rows = elements.empty() ? 0 : 1;
  s->cols = static_cast<int64_t>(elements.size());
  s->cells = std::move(elements);
  return NumArray(std::move(s));
}

NumArray NumArray::record() {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Record;
  s->rows = 1;
  s->cols = 1;
  return NumArray(std::move(s));
}

NumArray NumArray::function(FunctionValue value) {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Function;
  s->rows = 1;
  s->cols = 1;
  s->function = std::move(value);
  return NumArray(std::move(s));
}

NumArray NumArray::opaque(std::shared_ptr<const void> value, std::string typeName) {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Opaque;
  s->rows = 1;
  s->cols = 1;
  s->opaque = std::move(value);
  s->name = std::move(typeName);
  return NumArray(std::move(s));
}

// The sizes stay 0 by 0, but rows() and cols() raise the undefined-value error before they are
// read.
NumArray NumArray::undefined(std::string name) {
  auto s = std::make_shared<Storage>();
  s->kind = Kind::Undefined;
  s->name = std::move(name);
  return NumArray(std::move(s));
}

Kind NumArray::kind() const { return data().kind; }

// For a defined value the reference points at a static empty string, so it stays valid whatever
// later happens to this NumArray.
const std::string& NumArray::undefinedName() const {
  static const std::string none;
  return kind() == Kind::Undefined ? data().name : none;
}

const NumArray& NumArray::require() const {
  if (kind() == Kind::Undefined) throwUndefined(data().name);
  return *this;
}

int64_t NumArray::rows() const { return require().data().rows; }
int64_t NumArray::cols() const { return require().data().cols; }

// A 3-by-5 matrix has length 5; a 0-by-5 one has length 0.
int64_t NumArray::length() const {
  const int64_t r = rows(), c = cols();
  return (r == 0 || c == 0) ? 0 : std::max(r, c);
}

namespace {
// Names the kind in the wrong-kind error. Function, opaque and undefined kinds all get the generic
// wording.
[[noreturn]] void notNumbers(Kind kind) {
  const char* what = kind == Kind::Text     ? "a text"
                     : kind == Kind::Cell   ? "a cell list"
                     : kind == Kind::Record ? "a record"
                                            : "a value that holds no numbers";
  throwWrongKind(std::string("Expected numbers, found ") + what + ".");
}
}  // namespace

// Text yields the code unit of its first character, so the text "A" gives 65. An empty real,
// complex or text value raises the index error for element 1 of 0.
double NumArray::toDouble() const {
  require();
  const Storage& s = data();
  if (s.kind == Kind::Real) {
    if (s.re.empty()) throwIndex(1, 0);
    return s.re.front();
  }
  if (s.kind == Kind::Complex) {
    if (s.cx.empty()) throwIndex(1, 0);
    return s.cx.front().real();
  }
  if (s.kind == Kind::Text) {
    if (s.text.empty()) throwIndex(1, 0);
    return static_cast<double>(s.text.front());
  }
  notNumbers(s.kind);
}

std::vector<double> NumArray::realData() const {
  require();
  const Storage& s = data();
  if (s.kind == Kind::Real) return s.re;
  if (s.kind == Kind::Complex) {
    std::vector<double> out(s.cx.size());
    std::transform(s.cx.begin(), s.cx.end(), out.begin(), [](Complex z) { return z.real(); });
    return out;
  }
  // Each UTF-16 unit becomes its numeric value.
  if (s.kind == Kind::Text) return std::vector<double>(s.text.begin(), s.text.end());
  notNumbers(s.kind);
}

std::vector<double> NumArray::imagData() const {
  require();
  const Storage& s = data();
  if (s.kind == Kind::Real) return std::vector<double>(s.re.size(), 0.0);
  if (s.kind == Kind::Complex) {
    std::vector<double> out(s.cx.size());
    std::transform(s.cx.begin(), s.cx.end(), out.begin(), [](Complex z) { return z.imag(); });
    return out;
  }
  if (s.kind == Kind::Text) return std::vector<double>(s.text.size(), 0.0);
  notNumbers(s.kind);
}

// Unlike realData, this refuses complex values instead of dropping their imaginary parts. It
// returns a view into the shared Storage, not a copy, and the view is valid only until the next
// write to this value.
std::span<const double> NumArray::real() const {
  require();
  if (kind() != Kind::Real) {
    if (kind() == Kind::Complex) throwWrongKind("Expected real numbers, found complex ones.");
    notNumbers(kind());
  }
  return data().re;
}

// Calls real() for its kind checks, then own(), so writes through the span never reach other
// copies.
std::span<double> NumArray::mutableReal() {
  real();
  return own().re;
}

std::span<const Complex> NumArray::complexData() const {
  require();
  if (kind() != Kind::Complex) throwWrongKind("Expected complex numbers.");
  return data().cx;
}

std::span<Complex> NumArray::mutableComplex() {
  complexData();
  return own().cx;
}

// An undefined value is not complex, so it reaches realData, and realData raises the
// undefined-value error.
std::vector<Complex> NumArray::toComplexVector() const {
  if (isComplex()) return data().cx;
  const std::vector<double> re = realData();
  return std::vector<Complex>(re.begin(), re.end());
}

// numel() raises first for an undefined value. Cell, record, function and opaque values can pass
// the bounds check and then raise the wrong-kind error.
double NumArray::at(int64_t index) const {
  const int64_t n = numel();
  if (index < 1 || index > n) throwIndex(index, n);
  const Storage& s = data();
  const auto i = static_cast<size_t>(index - 1);
  switch (s.kind) {
    case Kind::Real:
      return s.re[i];
    case Kind::Complex:
      return s.cx[i].real();
    case Kind::Text:
      return static_cast<double>(s.text[i]);
    default:
      notNumbers(s.kind);
  }
}

// Converts to the linear index. In a 3-by-4 matrix, row 2 column 3 is (3-1)*3+2 = 8.
double NumArray::at(int64_t row, int64_t col) const {
  const int64_t r = rows(), c = cols();
  if (row < 1 || col < 1 || row > r || col > c) throwIndex2(row, col, r, c);
  return at((col - 1) * r + row);
}

// Real and text values go through at() and come back with an imaginary part of 0.
Complex NumArray::complexAt(int64_t index) const {
  if (!isComplex()) return at(index);
  const int64_t n = numel();
  if (index < 1 || index > n) throwIndex(index, n);
  return data().cx[static_cast<size_t>(index - 1)];
}

// An undefined value, or an empty non-numeric one, is first replaced with the 0-by-0 real value;
// text, cells and other kinds then raise. Past the end, an empty value or a row becomes
// 1-by-index, a column becomes index-by-1, and a matrix raises. Example: setting index 5 of the
// row [1 2] gives [1 2 0 0 5].
void NumArray::set(int64_t index, double value) {
  if (index < 1) throwIndex(index, isDefined() ? numel() : 0);
  if (!isDefined() || (isEmpty() && !isNumeric())) *this = NumArray();
  if (!isNumeric()) notNumbers(kind());
  // Unsharing happens before the resize and the store, so other copies keep their old size and
  // values.
  Storage& s = own();
  const int64_t n = s.rows * s.cols;
  if (index > n) {
    if (n == 0 || s.rows == 1) {
      s.rows = 1;
      s.cols = index;
    } else if (s.cols == 1) {
      s.rows = index;
    } else {
      throwIndex2(index, 1, s.rows, s.cols);
    }
    guarded(
        [&] {
          if (s.kind == Kind::Real) {
            s.re.resize(static_cast<size_t>(index), 0.0);
          } else {
            s.cx.resize(static_cast<size_t>(index), Complex(0.0));
          }
          return 0;
        },
        index);
  }
  if (s.kind == Kind::Real) {
    s.re[static_cast<size_t>(index - 1)] = value;
  } else {
    s.cx[static_cast<size_t>(index - 1)] = value;
  }
}

// Bounds are checked only for a non-empty range. A matrix or a scalar gives a row; only a column
// with more than one row gives a column. Text always comes back as text through text16.
NumArray NumArray::elements(int64_t from, int64_t to) const {
  const int64_t n = numel();
  const int64_t count = std::max<int64_t>(0, to - from + 1);
  if (count > 0) {
    if (from < 1) throwIndex(from, n);
    if (to > n) throwIndex(to, n);
  }
  const Storage& s = data();
  const bool asColumn = s.cols == 1 && s.rows > 1;
  const int64_t r = asColumn ? count : 1;
  const int64_t c = asColumn ? 1 : count;
  const auto first = static_cast<size_t>(std::max<int64_t>(from, 1) - 1);
  const auto last = first + static_cast<size_t>(count);
  switch (s.kind) {
    case Kind::Real:
      return matrix(r, c, std::vector<double>(s.re.begin() + first, s.re.begin() + last));
    case Kind::Complex:
      return complexMatrix(r, c, std::vector<Complex>(s.cx.begin() + first, s.cx.begin() + last));
    case Kind::Text:
      return text16(s.text.substr(first, last - first));
    default:
      notNumbers(s.kind);
  }
}

// Picks the element at r-1 in each column, stepping by rs. In a 3-by-2 matrix, row 2 is the
// elements at 0-based positions 1 and 4. Text and other non-numeric kinds raise.
NumArray NumArray::rowOf(int64_t r) const {
  const int64_t rs = rows(), cs = cols();
  if (r < 1 || r > rs) throwIndex2(r, 1, rs, cs);
  const Storage& s = data();
  if (s.kind == Kind::Complex) {
    std::vector<Complex> out(static_cast<size_t>(cs));
    for (int64_t c = 0; c < cs; ++c) out[c] = s.cx[static_cast<size_t>(c * rs + r - 1)];
    return complexRow(std::move(out));
  }
  if (s.kind != Kind::Real) notNumbers(s.kind);
  std::vector<double> out(static_cast<size_t>(cs));
  for (int64_t c = 0; c < cs; ++c) out[c] = s.re[static_cast<size_t>(c * rs + r - 1)];
  return row(std::move(out));
}

// An undefined or empty numeric value is first replaced by a 0-by-n matrix, so its width matches
// values. A complex row stored into a real matrix turns the whole matrix complex. The width must
// then equal the element count of values. Storing at a row beyond the current ones grows the
// matrix to r rows and fills the rows between with zeros: row 4 into a 2-by-3 matrix gives 4-by-3
// with row 3 all zeros.
void NumArray::setRow(int64_t r, const NumArray& values) {
  if (r < 1) throwIndex(r, isDefined() ? rows() : 0);
  const int64_t n = values.numel();
  if (!isDefined() || (isEmpty() && isNumeric())) {
    *this = zeros(0, n);
  }
  if (!isNumeric()) notNumbers(kind());
  if (values.isComplex() && isReal()) {
    const std::vector<double> re = data().re;
    *this = complexMatrix(rows(), cols(), std::vector<Complex>(re.begin(), re.end()));
  }
  const int64_t oldRows = rows(), cs = cols();
  if (n != cs) throwAssignmentDimension(n, cs);
  const int64_t newRows = std::max(oldRows, r);
  Storage& s = own();
  // Columns must move when the row count changes because storage is column-major: column c starts
  // at c*oldRows before and at c*newRows after.
  auto regrow = [&](auto& vec, auto zero) {
    if (newRows == oldRows) return;
    std::remove_reference_t<decltype(vec)> grown(static_cast<size_t>(newRows * cs), zero);
    for (int64_t c = 0; c < cs; ++c) {
      std::copy_n(vec.begin() + c * oldRows, oldRows, grown.begin() + c * newRows);
    }
    vec = std::move(grown);
  };
  guarded(
      [&] {
        if (s.kind == Kind::Real) {
          regrow(s.re, 0.0);
        } else {
          regrow(s.cx, Complex(0.0));
        }
        return 0;
      },
      newRows * cs);
  s.rows = newRows;
  if (s.kind == Kind::Real) {
    const std::vector<double> v = values.realData();
    // realData also accepts text values, whose code units are stored as numbers.
    for (int64_t c = 0; c < cs; ++c) s.re[static_cast<size_t>(c * newRows + r - 1)] = v[c];
  } else {
    const std::vector<Complex> v = values.toComplexVector();
    for (int64_t c = 0; c < cs; ++c) s.cx[static_cast<size_t>(c * newRows + r - 1)] = v[c];
  }
}

// A value that is not text raises the wrong-kind error through text16().
std::string NumArray::toUtf8() const { return utf16To8(text16()); }

const std::u16string& NumArray::text16() const {
  require();
  if (kind() != Kind::Text) throwWrongKind("Expected a text.");
  return data().text;
}

// Converts the argument to UTF-16 and compares units. kind() does not call require(), so an
// undefined value gives false here instead of raising.
bool NumArray::textEquals(std::string_view utf8) const {
  return kind() == Kind::Text && data().text == utf8To16(utf8);
}

const NumArray& NumArray::cellAt(int64_t index) const {
  const std::vector<NumArray>& all = cells();
  if (index < 1 || index > static_cast<int64_t>(all.size())) {
    throwIndex(index, static_cast<int64_t>(all.size()));
  }
  return all[static_cast<size_t>(index - 1)];
}

const std::vector<NumArray>& NumArray::cells() const {
  require();
  if (kind() != Kind::Cell) throwWrongKind("Expected a cell list.");
  return data().cells;
}

// Gives false for any value that is not a record, an undefined one included, without raising;
// names are searched linearly.
bool NumArray::hasField(std::string_view name) const {
  if (kind() != Kind::Record) return false;
  for (const auto& [key, value] : data().fields) {
    if (key == name) return true;
  }
  return false;
}

// Searches linearly in field order. An undefined value raises the undefined-value error, another
// kind raises the no-fields error, and a missing name raises the missing-field error.
const NumArray& NumArray::field(std::string_view name) const {
  require();
  if (kind() != Kind::Record) throwNoFields(name);
  for (const auto& [key, value] : data().fields) {
    if (key == name) return value;
  }
  throwMissingField(name);
}

// An undefined value, or an empty real one, becomes a fresh record first. An existing name keeps
// its position and takes the new value; a new name goes to the end, which is the order fieldNames
// reports.
void NumArray::setField(std::string_view name, NumArray value) {
  if (!isDefined() || (isEmpty() && isReal())) *this = record();
  if (kind() != Kind::Record) throwNoFields(name);
  Storage& s = own();
  for (auto& [key, existing] : s.fields) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  s.fields.emplace_back(std::string(name), std::move(value));
}

// Gives an empty list for a defined value that is not a record, instead of raising.
std::vector<std::string> NumArray::fieldNames() const {
  require();
  std::vector<std::string> names;
  if (kind() != Kind::Record) return names;
  for (const auto& [key, value] : data().fields) names.push_back(key);
  return names;
}

const FunctionValue& NumArray::functionValue() const {
  require();
  if (kind() != Kind::Function) throwWrongKind("Expected a function value.");
  return data().function;
}

// Returns the shared_ptr by value, so the caller keeps the object alive even after this NumArray
// changes.
std::shared_ptr<const void> NumArray::opaqueValue() const {
  require();
  if (kind() != Kind::Opaque) throwWrongKind("Expected a picture.");
  return data().opaque;
}

const std::string& NumArray::opaqueType() const {
  require();
  if (kind() != Kind::Opaque) throwWrongKind("Expected a picture.");
  return data().name;
}

int64_t toIndex(double value) {
  // Numbers in the messages go through numberToText ("0", "2.5", "1e+300", "Inf") whatever the
  // locale: std::to_string would give "0.000000", three hundred digits, or a decimal comma.
  if (!std::isfinite(value) || value != std::floor(value) || value < 1) {
    throw Error("Index " + numberToText(value) + " is not a whole number of at least 1.",
                ErrorKind::Index);
  }
  // 9.0e15 lies below 2^53 (about 9.007e15), so every accepted index is a whole number that a
  // double holds exactly and that fits int64_t.
  if (value > 9.0e15) {
    throw Error(
        "Index " + numberToText(value) + " is out of range: no value has that many elements.",
        ErrorKind::Index);
  }
  return static_cast<int64_t>(value);
}

int64_t toIndex(const NumArray& value) {
  if (value.isComplex() && value.complexAt(1).imag() != 0) {
    throw Error("A complex number cannot be an index.", ErrorKind::Index);
  }
  return toIndex(value.toDouble());
}

}  // namespace rt
