#include "panel/program_entry.h"

#include "panel/program_table.h"
#include "panel/tavrin2.h"
#include "platform/framework/picture_reader.h"
#include "platform/framework/window_framework.h"
#include "platform/qt/graphics_system.h"
#include "platform/qt/picture_reader.h"
#include "platform/runtime/main_routine.h"

namespace panel {

int programEntry(int argc, char** argv) {
  fw::setPictureReader(qtfront::readPicture);
  // The Qt application lives within this call: the main routine starts and stops it, and when an
  // error ends the routine early it still goes here, before the process exits.
  qtfront::GraphicsSystem qt;
  const rt::GraphicsSystem graphics{[&qt](int count, char** words) { qt.start(count, words); },
                                    qtfront::waitForAllWindowsClosed, [&qt] { qt.stop(); },
                                    fw::showHiddenLayoutWindows};
  return rt::runMainRoutine(argc, argv, tavrin2Declaration, 1, programDescriptor(), graphics);
}

}  // namespace panel
