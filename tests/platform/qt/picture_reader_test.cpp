// The picture reader: a JPEG by name to the opaque picture value; clear errors naming the file.
#include "platform/qt/picture_reader.h"

#include <QDir>
#include <QImage>
#include <fstream>

#include "platform/runtime/error.h"
#include "qt_fixture.h"

namespace {

// Shares the Qt fixture, so each test starts from an empty model and settled windows.
class PictureReader : public QtFrontTest {};

// Reads `name` expecting a file-kind error and returns its message; if the read succeeds it
// records a failure and returns an empty string.
std::string fileError(const std::string& name) {
  try {
    qtfront::readPicture(name);
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::File);
    return error.message();
  }
  ADD_FAILURE() << "no error for " << name;
  return {};
}

TEST_F(PictureReader, ReadsAJpegGivenWithEitherSeparatorAndDrawsIt) {
  QDir().mkpath(QStringLiteral("qt_pictures"));
  QImage source(64, 32, QImage::Format_RGB32);
  source.fill(QColor(200, 30, 30));
  ASSERT_TRUE(source.save(QStringLiteral("qt_pictures/red.jpg"), "JPEG"));

  // The backslash path must reach the file saved with a forward slash.
  const rt::NumArray picture = qtfront::readPicture("qt_pictures\\red.jpg");
  EXPECT_TRUE(picture.isOpaque());
  gfx::selectFigure(1);
  gfx::imagePicture(picture);
  const QImage drawn = render(1, "picture", 320, 240);
  // More than a third of the 320x240 render (25600 pixels) must lie within 25 per channel of the
  // fill, allowing for JPEG loss.
  EXPECT_GT(countPixels(drawn, [](QColor c) { return near(c, QColor(200, 30, 30), 25); }),
            320 * 240 / 3);
}

TEST_F(PictureReader, AMissingOrUnreadableFileIsAnErrorThatNamesIt) {
  EXPECT_EQ(fileError("no_such_folder/olvennlogo2.jpg"),
            "The picture file \"no_such_folder/olvennlogo2.jpg\" does not exist.");
  QDir().mkpath(QStringLiteral("qt_pictures"));
  // The file exists but holds no picture, so reading fails after it is found.
  std::ofstream("qt_pictures/broken.jpg") << "not a picture";
  const std::string message = fileError("qt_pictures/broken.jpg");
  EXPECT_NE(message.find("\"qt_pictures/broken.jpg\" cannot be read"), std::string::npos)
      << message;
}

}  // namespace
