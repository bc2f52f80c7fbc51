// Where figure windows appear: new ones cascade inside the screen's available area, beside the
// panel when there is room; a place the model gives is kept; a window the user moved stays
// where it is when the model draws into it again.
#include "platform/qt/window_places.h"

#include <QGuiApplication>
#include <QScreen>
#include <set>
#include <utility>
#include <vector>

#include "qt_fixture.h"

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
  }
  return places;
}

TEST(CascadePlaces, TheFiguresOfAHighRunCascadeBesideThePanelAllInsideTheScreen) {
  CascadeRoom room;
  room.available = QRect(0, 0, 1920, 1050);  // a 1080-line screen above a task bar
  room.frame = QMargins(4, 30, 4, 4);
  room.panel = QRect(100, 100, 800, 510);
  const std::vector<QRect> places = cascade(room, QSize(640, 480), 22);

  // The first one just right of the panel's frame, its title bar at the top of the screen.
  EXPECT_EQ(places[0], QRect(908, 30, 640, 480));
  EXPECT_EQ(places[1], QRect(940, 62, 640, 480));
  const QRect inner = room.available.marginsRemoved(room.frame);
  std::set<std::pair<int, int>> corners;
  for (const QRect& place : places) {
    EXPECT_TRUE(inner.contains(place)) << place.x() << ", " << place.y();
    EXPECT_GT(place.left(), 900 + 4);
    corners.insert({place.x(), place.y()});
  }
  EXPECT_EQ(corners.size(), places.size()) << "two windows exactly on top of each other";
  // When the diagonal reaches the screen's edge, the next begins at the top one step further on.
  const auto wrap = std::find_if(places.begin() + 1, places.end(),
                                 [](const QRect& place) { return place.top() == 30; });
  ASSERT_NE(wrap, places.end());
  EXPECT_EQ(wrap->topLeft(), QPoint(940, 30));
}

TEST(CascadePlaces, ASmallScreenKeepsEveryWindowOnItAndCutsOneTooLargeForIt) {
  CascadeRoom room;
  room.available = QRect(0, 20, 800, 580);
  room.panel = QRect(100, 100, 600, 400);  // no room beside it: the cascade starts top left
  const std::vector<QRect> places = cascade(room, QSize(640, 480), 12);
  EXPECT_EQ(places[0], QRect(0, 20, 640, 480));
  for (const QRect& place : places) EXPECT_TRUE(room.available.contains(place));
  EXPECT_EQ(qtfront::cascadePlace(room, QSize(2000, 300)).place, QRect(0, 20, 800, 300));

  // On from the last window's place; back to the start from the edge of the screen.
  room.last = QPoint(500, 300);
  EXPECT_EQ(qtfront::cascadePlace(room, QSize(200, 100)).place, QRect(532, 332, 200, 100));
  room.last = QPoint(700, 500);
  EXPECT_EQ(qtfront::cascadePlace(room, QSize(200, 100)).place, QRect(0, 20, 200, 100));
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
