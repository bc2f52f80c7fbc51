// Inside the front end: the image a picture value holds.
#pragma once

#include <QImage>

#include "platform/runtime/num_array.h"

namespace qtfront {

inline constexpr const char* kPictureType = "picture";

// The image of a value made by readPicture, or nullptr for any other value.
const QImage* pictureImage(const rt::NumArray& value);

}  // namespace qtfront
