// Where figure windows appear: new ones cascade inside the screen's available area, beside the
// panel when there is room; a place the model gives is kept; a window the user moved stays
// where it is when the model draws into it again.
#include "platform/qt/window_places.h"

#include <QGuiApplication>
#include <QScreen>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "qt_fixture.h"

// Rectangles in messages as x, y, width x height.
void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ", " << r.y() << ", " << r.width() << "x" << r.height();
}

namespace {

using qtfront::CascadePlace;
using qtfront::CascadeRoom;
using rt::NumArray;

// The places of `count` new windows of `size`, each placed after the one before.
std::vector<QRect> cascade(CascadeRoom room, QSize size, int count) {
  std::vector<QRect> places;
  for (int i = 0; i < count; ++i) {
    const CascadePlace next = qtfront::cascadePlace(room, size);
    places.push_back(next.place);
    room.last = next.place.topLeft();
    room.diagonalStart = next.diagonalStart;
    room.windows.push_back(next.place);
  }
  return places;
}

// The figures of one High run with 3-D views, in the order they appear.
constexpr int kHighRunFigures = 22;

// The title bar of a window (its frame's top), or without a frame the window's top-left corner.
QRect titleBar(const QRect& place, const QMargins& frame) {
  const QRect outer = place.marginsAdded(frame);
  return frame.top() > 0 ? QRect(outer.left(), outer.top(), outer.width(), frame.top())
                         : QRect(place.topLeft(), QSize(1, 1));
}

TEST(CascadePlaces, EveryTitleBarOfAHighRunStaysInViewAndEveryWindowOnTheScreen) {
  const QMargins frame(4, 30, 4, 4);  // a small window manager's frame
  const QRect panel(100, 100, 800, 510);
  struct Case {
    const char* screen;
    QRect available;
    QMargins frame;
    bool titlesInView;  // the screen is large enough to keep them and the panel uncovered
  } cases[] = {
      {"1920x1080 with a window manager", QRect(0, 0, 1920, 1080), frame, true},
      {"1920x1080 without one", QRect(0, 0, 1920, 1080), QMargins(), true},
      {"1920x1050 above a task bar", QRect(0, 0, 1920, 1050), frame, true},
      {"1366x768 with a window manager", QRect(0, 0, 1366, 768), frame, false},
      {"1366x768 without one", QRect(0, 0, 1366, 768), QMargins(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    CascadeRoom room;
    room.available = c.available;
    room.frame = c.frame;
    room.panel = panel;
    const std::vector<QRect> places = cascade(room, QSize(640, 480), kHighRunFigures);
    const QRect screen = c.available.marginsRemoved(c.frame);
    std::set<std::pair<int, int>> corners;
    for (size_t i = 0; i < places.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(screen.contains(places[i])) << places[i].x() << ", " << places[i].y();
      corners.insert({places[i].x(), places[i].y()});
      if (!c.titlesInView) continue;
      // A window cut in height keeps at least half of it.
      EXPECT_GE(places[i].height(), 240);
      EXPECT_FALSE(places[i].marginsAdded(c.frame).intersects(panel.marginsAdded(c.frame)));
      const QRect title = titleBar(places[i], c.frame);
      // Later windows lie above it; the panel's title bar too stays in view.
      for (size_t later = i + 1; later < places.size(); ++later) {
        EXPECT_FALSE(places[later].marginsAdded(c.frame).intersects(title)) << later;
        EXPECT_FALSE(places[later].marginsAdded(c.frame).intersects(titleBar(panel, c.frame)));
      }
    }
    EXPECT_EQ(corners.size(), places.size()) << "two windows exactly on top of each other";
  }
}

TEST(CascadePlaces, ANewDiagonalStartsBelowTheTitleBarsAlreadyThere) {
  CascadeRoom room;
  room.available = QRect(0, 0, 1920, 1080);
  room.frame = QMargins(4, 30, 4, 4);
  room.panel = QRect(100, 100, 800, 510);
  const std::vector<QRect> places = cascade(room, QSize(640, 480), kHighRunFigures);
  // Beside the panel's frame, its title bar at the top of the screen, then down the diagonal
  // until the right edge (908 + 11 x 32 + 640 + 4 = 1904; one more would end at 1936).
  EXPECT_EQ(places[0], QRect(908, 30, 640, 480));
  EXPECT_EQ(places[11], QRect(1260, 382, 640, 480));
  // The next one goes back beside the panel, its title bar just below the last one's.
  EXPECT_EQ(places[12], QRect(908, 414, 640, 480));
  EXPECT_EQ(places[17], QRect(1068, 574, 640, 480));
  // Then the bottom of the screen (1076) cuts the windows.
  EXPECT_EQ(places[18], QRect(1100, 606, 640, 470));
  EXPECT_EQ(places[21], QRect(1196, 702, 640, 374));
}

TEST(CascadePlaces, ASmallScreenKeepsEveryWindowOnItAndCutsOneTooLargeForIt) {
  CascadeRoom room;
  room.available = QRect(0, 20, 800, 580);
  room.panel =
      QRect(100, 100, 600, 400);  // no room beside or below it: the cascade starts top left
  const std::vector<QRect> places = cascade(room, QSize(640, 480), 12);
  EXPECT_EQ(places[0], QRect(0, 20, 640, 480));
  for (const QRect& place : places) EXPECT_TRUE(room.available.contains(place));
  EXPECT_EQ(qtfront::cascadePlace(room, QSize(2000, 300)).place, QRect(0, 20, 800, 300));
}

TEST(CascadePlaces, DialogsOpenOverTheirWindowOffsetFromEachOtherAndOnTheScreen) {
  qtfront::DialogRoom room;
  room.available = QRect(0, 0, 1920, 1080);
  room.frame = QMargins(4, 30, 4, 4);
  room.owner = QRect(100, 100, 800, 510);
  const QSize size(300, 120);
  // Centred over the panel: (100 + (800 - 300) / 2, 100 + (510 - 120) / 2).
  EXPECT_EQ(qtfront::dialogPlace(room, size), QPoint(350, 295));
  room.dialogs = {QRect(350, 295, 300, 120)};
  EXPECT_EQ(qtfront::dialogPlace(room, size), QPoint(382, 327));
  room.dialogs.push_back(QRect(382, 327, 300, 120));
  EXPECT_EQ(qtfront::dialogPlace(room, size), QPoint(414, 359));
  // A larger one, centred at (250, 205), would cover their title bars: it goes below them.
  EXPECT_EQ(qtfront::dialogPlace(room, QSize(500, 300)), QPoint(410, 365));

  // A window partly off the screen, or none: the dialog stays inside the screen.
  room.dialogs.clear();
  room.owner = QRect(1700, 900, 640, 480);
  EXPECT_EQ(qtfront::dialogPlace(room, size), QPoint(1916 - 300, 1076 - 120));
  room.owner.reset();
  EXPECT_EQ(qtfront::dialogPlace(room, size), QPoint(4 + (1912 - 300) / 2, 30 + (1046 - 120) / 2));
  EXPECT_EQ(qtfront::dialogPlace(room, QSize(3000, 100)).x(), 4);
}

class WindowPlaces : public QtFrontTest {};

TEST_F(WindowPlaces, NewFiguresCascadeOnTheScreenAndAGivenPlaceIsKept) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  std::set<std::pair<int, int>> corners;
  for (double number : {100, 105, 106, 107, 110, 129}) {
    gfx::selectFigure(number);
    gfx::linePlot(NumArray::row({1, 3, 2}));
  }
  for (double number : {100, 105, 106, 107, 110, 129}) {
    QWidget* window = windowOf(number);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(available.contains(window->geometry())) << number;
    corners.insert({window->x(), window->y()});
  }
  EXPECT_EQ(corners.size(), 6u) << "figure windows on top of each other";

  gfx::selectFigure(230);
  gfx::setProperty(230, "Position", NumArray::row({50, 60, 300, 200}));
  EXPECT_EQ(windowOf(230)->geometry(), QRect(50, 60, 300, 200));
}

TEST_F(WindowPlaces, AWindowTheUserMovedStaysWhereItIsWhenDrawnAgain) {
  gfx::selectFigure(100);
  gfx::linePlot(NumArray::row({1, 3, 2}));
  gfx::selectFigure(105);
  gfx::setProperty(105, "Position", NumArray::row({50, 60, 300, 200}));
  const QRect moved(210, 150, 500, 300);
  for (double number : {100, 105}) {
    windowOf(number)->setGeometry(moved);
    // A second run draws into the same figure.
    gfx::selectFigure(number);
    gfx::linePlot(NumArray::row({2, 1, 4}));
    gfx::title("Input signal");
    gfx::setProperty(number, "Units", "pixels");
    gfx::setProperty(number, "Color", NumArray::row({1, 1, 1}));
    EXPECT_EQ(windowOf(number)->geometry(), moved) << number;
  }
  // A new place from the model moves it.
  gfx::setProperty(105, "Position", NumArray::row({70, 80, 320, 240}));
  EXPECT_EQ(windowOf(105)->geometry(), QRect(70, 80, 320, 240));
}

}  // namespace
