// NumArray: the one value type that every function takes and returns.
//
// A NumArray is a two-dimensional array (column-major) of real or complex doubles, or text (one
// UTF-16 code unit per element, a 1-by-n row), or a cell list, or a record with ordered named
// fields, or a function value, or an opaque value that only passes through (a picture). Graphics
// objects are plain numbers (handles). A scalar is 1-by-1; the empty value is 0-by-0.
//
// A NumArray may also be undefined: a local that was never assigned, or an input a caller left
// out (the absent marker). It carries the name it stands for, and reading it raises the
// undefined-value error naming it.
//
// Storage is shared and copied on write: copying a NumArray is cheap, and the first write to a
// shared one copies its storage. Indices are 1-based and 64-bit, as in the bodies' own arithmetic;
// reading outside the array raises the index error.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

struct Declaration;
using Complex = std::complex<double>;

enum class Kind { Undefined, Real, Complex, Text, Cell, Record, Function, Opaque };

// A function value: a name and, when the name was found, the function's declaration.
struct FunctionValue {
  std::string name;
  const Declaration* declaration = nullptr;  // nullptr: looked up by name when called
};

class NumArray {
 public:
  // The empty value, 0-by-0 real.
  NumArray();

  static NumArray scalar(double value);
  static NumArray complexScalar(Complex value);
  static NumArray row(std::vector<double> values);
  static NumArray column(std::vector<double> values);
  static NumArray matrix(int64_t rows, int64_t cols, std::vector<double> columnMajor);
  static NumArray complexRow(std::vector<Complex> values);
  static NumArray complexMatrix(int64_t rows, int64_t cols, std::vector<Complex> columnMajor);
  static NumArray zeros(int64_t rows, int64_t cols);
  static NumArray text(std::string_view utf8);
  static NumArray text16(std::u16string units);
  static NumArray cellRow(std::vector<NumArray> elements);
  static NumArray record();  // a 1-by-1 record without fields
  static NumArray function(FunctionValue value);
  // A value only passed through, such as a decoded picture; typeName tells its readers what it is.
  static NumArray opaque(std::shared_ptr<const void> value, std::string typeName);
  // An undefined value standing for the variable or input `name`.
  static NumArray undefined(std::string name);

  Kind kind() const;
  bool isDefined() const { return kind() != Kind::Undefined; }
  bool isNumeric() const { return kind() == Kind::Real || kind() == Kind::Complex; }
  bool isReal() const { return kind() == Kind::Real; }
  bool isComplex() const { return kind() == Kind::Complex; }
  bool isText() const { return kind() == Kind::Text; }
  bool isCell() const { return kind() == Kind::Cell; }
  bool isRecord() const { return kind() == Kind::Record; }
  bool isFunction() const { return kind() == Kind::Function; }
  bool isOpaque() const { return kind() == Kind::Opaque; }
  // The name an undefined value stands for (empty for a defined one).
  const std::string& undefinedName() const;

  // Sizes. Reading the size of an undefined value raises the undefined-value error.
  int64_t rows() const;
  int64_t cols() const;
  int64_t numel() const { return rows() * cols(); }
  int64_t length() const;  // the larger dimension, 0 when empty
  bool isEmpty() const { return numel() == 0; }
  bool isScalar() const { return rows() == 1 && cols() == 1; }
  bool isVector() const { return (rows() == 1 || cols() == 1) && !isEmpty(); }

  // Numbers. Each raises the undefined-value error on an undefined value, and a wrong-kind error
  // when the value holds no numbers.
  double toDouble() const;                       // the first element, real part
  std::vector<double> realData() const;          // column-major copy (real parts)
  std::vector<double> imagData() const;          // column-major copy (zeros for real values)
  std::span<const double> real() const;          // real values only, contiguous
  std::span<double> mutableReal();               // real values only; unshares first
  std::span<const Complex> complexData() const;  // complex values only
  std::span<Complex> mutableComplex();           // complex values only; unshares first
  std::vector<Complex> toComplexVector() const;  // real or complex, as complex numbers

  // 1-based element access (linear, column-major); raises the index error outside.
  double at(int64_t index) const;
  double at(int64_t row, int64_t col) const;
  Complex complexAt(int64_t index) const;
  // Sets element `index`. A row (or the empty value) grows to that length with zeros; a column
  // grows downwards; a matrix only takes indices inside it.
  void set(int64_t index, double value);
  // Elements from..to (1-based, inclusive) as a row (or a column when this is a column).
  NumArray elements(int64_t from, int64_t to) const;
  // Row r as a 1-by-cols row.
  NumArray rowOf(int64_t r) const;
  // Row r replaced by `values` (a vector of cols() elements). Storing into the empty value, or
  // into row rows()+1, grows the matrix; a row of another length raises the
  // assignment-dimension error.
  void setRow(int64_t r, const NumArray& values);

  // Text.
  std::string toUtf8() const;                    // text as UTF-8
  const std::u16string& text16() const;          // the code units
  bool textEquals(std::string_view utf8) const;  // exact comparison, false for non-text

  // Cell lists.
  const NumArray& cellAt(int64_t index) const;  // 1-based
  const std::vector<NumArray>& cells() const;

  // Records: fields in the order they were first set.
  bool hasField(std::string_view name) const;
  const NumArray& field(std::string_view name) const;    // raises the no-fields error
  void setField(std::string_view name, NumArray value);  // the empty value becomes a record
  std::vector<std::string> fieldNames() const;

  // Function values and opaque values.
  const FunctionValue& functionValue() const;
  std::shared_ptr<const void> opaqueValue() const;
  const std::string& opaqueType() const;

  // Raises the undefined-value error when this is undefined; returns *this otherwise.
  const NumArray& require() const;
  // True when both share one storage (a copy not yet written to).
  bool sharesStorageWith(const NumArray& other) const { return storage_ == other.storage_; }

  struct Storage;

 private:
  explicit NumArray(std::shared_ptr<Storage> storage) : storage_(std::move(storage)) {}
  const Storage& data() const;
  Storage& own();

  std::shared_ptr<Storage> storage_;
};

// A number used as a 1-based index: raises the index error unless it is a whole number of at
// least 1 (NaN, infinite, fractional and complex values with an imaginary part all fail).
int64_t toIndex(const NumArray& value);
int64_t toIndex(double value);

}  // namespace rt
