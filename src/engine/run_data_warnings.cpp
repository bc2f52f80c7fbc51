#include "engine/run_data_warnings.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace engine {

RunDataWarnings::~RunDataWarnings() {
  const std::vector<std::string> lines = kept_.lines();
  if (lines.empty()) return;
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
  // Runs while an error may be leaving the run: the dialog must not throw on top of it, and the
  // console already holds every line.
  try {
    gfx::warningDialog(message, kDataWarningTitle);
  } catch (const std::exception&) {
  }
}

}  // namespace engine
