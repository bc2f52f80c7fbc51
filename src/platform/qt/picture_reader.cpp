/*
 * Reads a picture file into an opaque NumArray tagged kPictureType, and gets the QImage back from
 * such a value. The image is held through a shared pointer to a const QImage, and pictureImage
 * returns a pointer into that same image.
 */
#include "platform/qt/picture_reader.h"

#include <QImageReader>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/qt/picture.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_names.h"

namespace qtfront {

rt::NumArray readPicture(std::string_view name) {
  const std::filesystem::path path = rt::hostPath(name);
  const std::string shown = path.string();
  std::error_code error;
  // The existence check comes first, so a missing file gets its own message rather than the
  // reader's error text.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw rt::Error("The picture file \"" + shown + "\" does not exist.", rt::ErrorKind::File);
  }
  QImageReader reader(QString::fromStdString(shown));
  // Applies the orientation stored in the file, such as a photo's rotation.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) {
    throw rt::Error("The picture file \"" + shown +
                        "\" cannot be read: " + reader.errorString().toStdString() + ".",
                    rt::ErrorKind::File);
  }
  // Images are converted to one of two 32-bit formats: premultiplied ARGB when there is an alpha
  // channel, RGB32 otherwise.
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  auto held = std::make_shared<const QImage>(image.convertToFormat(format));
  return rt::NumArray::opaque(std::move(held), kPictureType);
}

const QImage* pictureImage(const rt::NumArray& value) {
  // Values that are not opaque, or that carry another type tag, give nullptr.
  if (!value.isOpaque() || value.opaqueType() != kPictureType) return nullptr;
  return static_cast<const QImage*>(value.opaqueValue().get());
}

}  // namespace qtfront
