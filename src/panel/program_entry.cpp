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
  const rt::GraphicsSystem graphics{qtfront::startGraphicsSystem, qtfront::waitForAllWindowsClosed,
                                    qtfront::stopGraphicsSystem, fw::showHiddenLayoutWindows};
  return rt::runMainRoutine(argc, argv, tavrin2Declaration, 1, programDescriptor(), graphics);
}

}  // namespace panel
