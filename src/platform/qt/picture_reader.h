// The picture reader: a picture file (JPEG, or another format Qt's image reader knows) read by the
// program's name for it into the opaque picture value that gfx::imagePicture draws.
#pragma once

#include <string_view>

#include "platform/runtime/num_array.h"

namespace qtfront {

// The file's name passes through rt::hostPath first. A missing or unreadable file raises an
// rt::Error of kind File that names the file.
rt::NumArray readPicture(std::string_view name);

}  // namespace qtfront
