#include "utilities/spectrum_db.h"

#include <cmath>
#include <limits>

#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/signal/fft.h"

namespace utilities {

int64_t transformLengthOf(const rt::NumArray& Fs) {
  const double n = Fs.toDouble();
  if (!(n >= 0) || n != std::floor(n) || n > static_cast<double>(std::numeric_limits<int>::max())) {
    throw rt::Error("The transform length (the sampling rate) must be a whole number not below 0.");
  }
  return static_cast<int64_t>(n);
}

std::vector<double> levelSpectrumDb(const rt::NumArray& signal, int64_t n) {
  std::vector<double> levels(static_cast<size_t>(n));
  if (signal.isComplex()) {
    const std::vector<dsp::Complex> spectrum = dsp::fft(signal.complexData(), n);
    for (int64_t k = 0; k < n; ++k) levels[k] = 20.0 * std::log10(std::abs(spectrum[k]));
    return levels;
  }
  // A real signal's upper bins mirror the lower ones. The magnitude comes from std::abs, not from
  // a square: a squared magnitude overflows above about 1e154 and vanishes below about 1e-154.
  const std::vector<dsp::Complex> half = dsp::realFft(signal.real(), n);
  for (int64_t k = 0; k < static_cast<int64_t>(half.size()); ++k) {
    levels[k] = 20.0 * std::log10(std::abs(half[k]));
  }
  for (int64_t k = static_cast<int64_t>(half.size()); k < n; ++k) levels[k] = levels[n - k];
  return levels;
}

void showLongerThanFsNotice() {
  rt::display("ans", rt::NumArray::text("Fs < size of input vector.  OK?"));
}

}  // namespace utilities
