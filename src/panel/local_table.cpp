// The panel's local function table: the names without the module prefix that messages use.
#include "panel/control_handlers.h"
#include "panel/tavrin2.h"

namespace panel {

const rt::LocalTable& localTable() {
  static const rt::LocalTable table = [] {
    rt::LocalTable t;
    t.rows.push_back({"tavrin2_OpeningFcn", &openingFcnDeclaration, -4, 0, nullptr});
    t.rows.push_back({"tavrin2_OutputFcn", &outputFcnDeclaration, 3, -1, nullptr});
    for (const rt::Declaration& handler : controlHandlers()) {
      t.rows.push_back({handler.name.substr(kModule.size() + 1), &handler, 3, 0, nullptr});
    }
    return t;
  }();
  return table;
}

}  // namespace panel
