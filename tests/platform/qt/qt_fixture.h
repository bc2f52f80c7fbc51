// Qt front-end tests: one Qt application for the whole program (offscreen, set by the test main),
// each test starting from an empty model with its windows gone.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/qt/graphics_system.h"
#include "platform/runtime/pump.h"

class QtFrontTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Draws what changed and handles waiting events, windows deleted later included.
  static void settle();

  // The window of the model on screen as a Qt widget (nullptr when there is none).
  static QWidget* windowOf(gfx::Handle handle);

  // Renders a window to a PNG file in the folder qt_pictures (kept for looking at) and reads it
  // back.
  static QImage render(gfx::Handle window, const std::string& name, int width = 640,
                       int height = 480);
};

namespace qt_fixture_detail {

// Starts the graphics system before the first test and stops it after the last, while the
// program is still in main().
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static char name[] = "tavrin2_qt_tests";
    static char* words[] = {name, nullptr};
    system_.start(1, words);
  }
  void TearDown() override { system_.stop(); }

 private:
  qtfront::GraphicsSystem system_;
};

inline const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace qt_fixture_detail

inline void QtFrontTest::SetUp() {
  gfx::resetModel();
  settle();
}

inline void QtFrontTest::TearDown() {
  gfx::setControlActivatedHook(nullptr);
  gfx::resetModel();
  settle();
}

inline void QtFrontTest::settle() {
  rt::pump();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  rt::pump();
}

inline QWidget* QtFrontTest::windowOf(gfx::Handle handle) {
  settle();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->property("handle").isValid() && widget->property("handle").toDouble() == handle &&
        widget->isVisible()) {
      return widget;
    }
  }
  return nullptr;
}

inline QImage QtFrontTest::render(gfx::Handle window, const std::string& name, int width,
                                  int height) {
  QDir().mkpath(QStringLiteral("qt_pictures"));
  const std::string path = "qt_pictures/" + name + ".png";
  EXPECT_TRUE(qtfront::renderFigureToPng(window, path, width, height)) << path;
  QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.width(), width);
  EXPECT_EQ(image.height(), height);
  return image.convertToFormat(QImage::Format_RGB32);
}

// Pixels of `image` for which `match` holds.
inline int countPixels(const QImage& image, const std::function<bool(QColor)>& match) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (match(image.pixelColor(x, y))) ++count;
    }
  }
  return count;
}

// Distinct colours of `image` (a blank picture has one or two).
inline int distinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

// Each channel within `tolerance` of `wanted`.
inline bool near(QColor colour, QColor wanted, int tolerance = 40) {
  return std::abs(colour.red() - wanted.red()) <= tolerance &&
         std::abs(colour.green() - wanted.green()) <= tolerance &&
         std::abs(colour.blue() - wanted.blue()) <= tolerance;
}
