// The program function table: the program's own functions and the platform routines it
// reaches by name, in link order.
#include "engine/biquad_res2f.h"
#include "engine/mivast1_pink2002f.h"
#include "engine/spectroplot.h"
#include "platform/runtime/function_table.h"
#include "utilities/climits1.h"
#include "utilities/conv_ola2.h"
#include "utilities/dbadd.h"
#include "utilities/etc.h"
#include "utilities/fastconv.h"
#include "utilities/fft22.h"
#include "utilities/fftplot.h"
#include "utilities/pink.h"
#include "utilities/spectrogram.h"
#include "utilities/truphase.h"

namespace rt {

void registerProgramFunctions() {
  setProgramTable({
      {"mivast1_pink2002f", &engine::mivast1_pink2002fDeclaration, 17, 0, nullptr},
      {"biquad_res2f", &engine::biquad_res2fDeclaration, 14, 5, nullptr},
      {"dbadd", &utilities::dbaddDeclaration, 2, 1, nullptr},
      {"etc", &utilities::etcDeclaration, 1, 1, nullptr},
      {"fastconv", &utilities::fastconvDeclaration, 2, 1, nullptr},
      {"fftplot", &utilities::fftplotDeclaration, 4, 0, nullptr},
      {"pink", &utilities::pinkDeclaration, 2, 1, nullptr},
      {"spectroplot", &engine::spectroplotDeclaration, 8, 0, nullptr},
      {"conv_ola2", &utilities::conv_ola2Declaration, 3, 1, nullptr},
      {"fft22", &utilities::fft22Declaration, 3, 1, nullptr},
      {"truphase", &utilities::truphaseDeclaration, 1, 1, nullptr},
      {"climits1", &utilities::climits1Declaration, 2, 1, nullptr},
      {"spectrogram", &utilities::spectrogramDeclaration, 4, 2, nullptr},
  });
}

}  // namespace rt
