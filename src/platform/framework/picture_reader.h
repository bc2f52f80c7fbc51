// The picture reader: a picture file by name to the opaque picture value that the graphics
// model's imagePicture draws unchanged.
//
// The front end installs the real reader (it decodes JPEG). Until then a headless reader stands
// in: it checks that the file can be read and gives back its undecoded bytes, so a missing or
// unreadable picture fails the same way with or without a display.
#pragma once

#include <functional>
#include <string_view>

#include "platform/runtime/num_array.h"

namespace fw {

using PictureReader = std::function<rt::NumArray(std::string_view name)>;

// Installs `reader` (nullptr: the headless one) and gives back the one installed before.
PictureReader setPictureReader(PictureReader reader);
// Reads the picture `name` (which passes through rt::hostPath) with the installed reader. The one
// picture the program reads is its logo, one of its own files: when it is missing where named in
// the current folder, it is taken from the program's data folder (rt::findProgramFile).
rt::NumArray readPicture(std::string_view name);

// The opaque type name of the headless reader's values.
inline constexpr std::string_view kEncodedPictureType = "encoded picture";

}  // namespace fw
