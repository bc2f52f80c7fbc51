// The warnings about the user's data that a run prints on the console (a WAV file cut short,
// samples played as silence because they are not finite) are shown in the window too: when the run
// ends, also when it ends in an error, one warning dialog lists the same lines. A run without such
// warnings opens none.
#pragma once

#include <string_view>

#include "platform/runtime/console.h"

namespace engine {

// The title of the dialog; a later run's dialog replaces an earlier one still open.
inline constexpr std::string_view kDataWarningTitle = "Data Warning";

// The span of one run: keeps its data warnings and shows them when destroyed.
class RunDataWarnings {
 public:
  RunDataWarnings() = default;
  ~RunDataWarnings();
  RunDataWarnings(const RunDataWarnings&) = delete;
  RunDataWarnings& operator=(const RunDataWarnings&) = delete;

 private:
  rt::DataWarnings kept_;
};

}  // namespace engine
