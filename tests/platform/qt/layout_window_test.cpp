// A main window made from a small layout: its controls as widgets at their places, the user's
// edits, choices and clicks reaching the model and its hook once each, input ignored while a
// handler runs, a busy cursor and repainting figures while it computes, and the logo staying
// visible in its hidden axes.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/picture_reader.h"
#include "platform/runtime/error.h"
#include "qt_fixture.h"

namespace {

using rt::NumArray;

NumArray box(double left, double top, double width, double height) {
  return NumArray::row({left, top, width, height});
}

// A left click at the widget's centre (or at `at`), sent now or posted for later.
void click(QWidget* widget, bool post = false, std::optional<QPointF> at = std::nullopt) {
  // at is in the widget's own coordinates. Without it, the click lands at the centre of the
  // widget's rectangle.
  const QPointF centre = at.value_or(QRectF(widget->rect()).center());
  const QPointF global = widget->mapToGlobal(centre);
  // A press holding the left button, then a release holding none. A Qt button counts a click only
  // on a release that follows a press inside it.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    // Posted events are allocated with new because Qt takes ownership and deletes them after
    // delivery. Sent events are handled before sendEvent returns, so they can live on the stack.
    if (post) {
      QCoreApplication::postEvent(
          widget, new QMouseEvent(type, centre, global, Qt::LeftButton, held, Qt::NoModifier));
    } else {
      QMouseEvent event(type, centre, global, Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(widget, &event);
    }
  }
}

// A check box takes clicks on its box, at its left end.
void clickBox(QWidget* box, bool post = false) {
  click(box, post, QPointF(8, box->height() / 2.0));
}

// The key is sent synchronously. text is what a line edit inserts; Return is sent with no text.
void press(QWidget* widget, Qt::Key key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &event);
}

// The key is only posted, so it arrives the next time events are processed, for example inside
// gfx::waitForKeyPress, and ends that wait.
void postKeyTo(QWidget* widget) {
  QCoreApplication::postEvent(widget,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
}

class LayoutWindow : public QtFrontTest {
 protected:
  void SetUp() override {
    QtFrontTest::SetUp();
    window = gfx::createWindow({{"Visible", NumArray::text("off")},
                                {"Name", NumArray::text("tavrin2")},
                                {"Position", box(100, 100, 420, 240)}});
    frame = gfx::createControl(
        window, "frame", {{"Tag", NumArray::text("frame3")}, {"Position", box(5, 5, 240, 120)}});
    edit = gfx::createControl(window, "edit",
                              {{"Tag", NumArray::text("f01")},
                               {"String", NumArray::text("500")},
                               {"Position", box(10, 40, 100, 26)}});
    label = gfx::createControl(window, "text",
                               {{"Tag", NumArray::text("text8")},
                                {"String", NumArray::text("Centre frequency (Hz)")},
                                {"Position", box(10, 10, 160, 20)}});
    popup = gfx::createControl(
        window, "popup",
        {{"Tag", NumArray::text("verbosity")},
         {"String", NumArray::cellRow({NumArray::text("Low"), NumArray::text("High")})},
         {"Value", NumArray::scalar(1)},
         {"Position", box(10, 80, 100, 26)}});
    check = gfx::createControl(window, "checkbox",
                               {{"Tag", NumArray::text("play1")},
                                {"String", NumArray::text("Play")},
                                {"Position", box(130, 80, 100, 24)}});
    button = gfx::createControl(window, "pushbutton",
                                {{"Tag", NumArray::text("run1")},
                                 {"String", NumArray::text("Run")},
                                 {"Position", box(260, 180, 140, 40)}});
    // The logo axes sit at 260, 10, 120 by 60 pixels. TheLogoStaysVisibleInItsHiddenAxes crops
    // exactly this rectangle.
    logo = gfx::createAxes(window, {{"Tag", NumArray::text("logo")},
                                    {"Units", NumArray::text("pixels")},
                                    {"Position", box(260, 10, 120, 60)}});
    gfx::setProperty(window, "Visible", "on");
    // Each activation is recorded first, then duringHandler runs if a test set one. This lets
    // tests act while a handler is running.
    gfx::setControlActivatedHook([this](gfx::Handle control) {
      activated.push_back(control);
      if (duringHandler) duringHandler();
    });
  }

  // Widgets are looked up by object name equal to the control's Tag. The result is null when the
  // window has no widget on screen or no child of that type has the tag.
  template <typename Widget>
  Widget* widgetOf(const char* tag) {
    QWidget* shown = windowOf(window);
    return shown == nullptr ? nullptr : shown->findChild<Widget*>(QString::fromLatin1(tag));
  }

  // All handles stay 0 until SetUp assigns them.
  gfx::Handle window = 0, frame = 0, edit = 0, label = 0, popup = 0, check = 0, button = 0,
              logo = 0;
  std::vector<gfx::Handle> activated;
  // This is empty by default, so the hook only records activations unless a test supplies a body.
  std::function<void()> duringHandler;
};

TEST_F(LayoutWindow, ControlsAreDrawnAtTheirPlacesWithTheModelsTexts) {
  QWidget* shown = windowOf(window);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle().toStdString(), "tavrin2");
  EXPECT_EQ(shown->size(), QSize(420, 240));
  auto* box = widgetOf<QLineEdit>("f01");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "500");
  EXPECT_EQ(box->geometry(), QRect(10, 40, 100, 26));  // pixels from the top-left
  ASSERT_NE(widgetOf<QLabel>("text8"), nullptr);
  EXPECT_EQ(widgetOf<QLabel>("text8")->text().toStdString(), "Centre frequency (Hz)");
  auto* choice = widgetOf<QComboBox>("verbosity");
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->count(), 2);
  EXPECT_EQ(choice->currentText().toStdString(), "Low");
  ASSERT_NE(widgetOf<QCheckBox>("play1"), nullptr);
  EXPECT_EQ(widgetOf<QPushButton>("run1")->text().toStdString(), "Run");
  EXPECT_NE(widgetOf<QFrame>("frame3"), nullptr);
  EXPECT_EQ(qtfront::windowsOnScreen(), std::vector<double>{window});

  // The model leads: texts, values, visibility and colours follow it.
  gfx::setProperty(edit, "String", "1500");
  gfx::setProperty(popup, "Value", 2.0);
  gfx::setProperty(label, "Visible", "off");
  gfx::setProperty(edit, "BackgroundColor", NumArray::row({1, 0, 0}));
  settle();
  EXPECT_EQ(box->text().toStdString(), "1500");
  EXPECT_EQ(choice->currentText().toStdString(), "High");
  EXPECT_FALSE(widgetOf<QLabel>("text8")->isVisible());
  EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_TRUE(activated.empty());  // the model's own changes call no handler
}

TEST_F(LayoutWindow, AWindowThatMayNotBeResizedKeepsItsSizeAndHasNoMaximizeButton) {
  QWidget* shown = windowOf(window);
  ASSERT_NE(shown, nullptr);
  // By default the window is resizable: its minimum is below 420 and its maximum above it.
  EXPECT_LT(shown->minimumSize().width(), 420);
  EXPECT_GT(shown->maximumSize().width(), 420);
  EXPECT_FALSE(shown->windowFlags() & Qt::CustomizeWindowHint) << "the window system's buttons";

  gfx::setProperty(window, "Resize", "off");
  // The widget is fetched again and must still exist. Turning off Resize changes the window flags
  // but must leave the window on screen.
  shown = windowOf(window);
  ASSERT_NE(shown, nullptr) << "still on screen";
  // With Resize off, the minimum and maximum both equal the model's 420 by 240, which fixes the
  // size.
  EXPECT_EQ(shown->minimumSize(), QSize(420, 240));
  EXPECT_EQ(shown->maximumSize(), QSize(420, 240));
  EXPECT_TRUE(shown->windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_FALSE(shown->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(shown->windowFlags() & Qt::WindowCloseButtonHint);
  // Moving it keeps the size.
  gfx::setProperty(window, "Position", box(50, 60, 420, 240));
  EXPECT_EQ(windowOf(window)->geometry(), QRect(50, 60, 420, 240));
  // A picture of it may still be taken at any size.
  EXPECT_EQ(render(window, "fixed_panel", 300, 200).size(), QSize(300, 200));
  EXPECT_EQ(windowOf(window)->size(), QSize(420, 240));
}

TEST_F(LayoutWindow, EditsChoicesAndClicksUpdateTheModelThenReachTheHookOnce) {
  auto* box = widgetOf<QLineEdit>("f01");
  ASSERT_NE(box, nullptr);
  // Everything is selected first, so typing replaces "500" and the model reads "75", not "50075".
  box->selectAll();
  press(box, Qt::Key_7, "7");
  press(box, Qt::Key_5, "5");
  // Return commits the edit, updating the model's String and calling the hook once. The two
  // keystrokes before it call nothing.
  press(box, Qt::Key_Return);
  EXPECT_EQ(gfx::getProperty(edit, "String").toUtf8(), "75");
  EXPECT_EQ(activated, std::vector<double>{edit});

  // Down moves the choice from Low (1) to High, so Value becomes 2.
  press(widgetOf<QComboBox>("verbosity"), Qt::Key_Down);
  EXPECT_EQ(gfx::getProperty(popup, "Value").toDouble(), 2);
  clickBox(widgetOf<QCheckBox>("play1"));
  EXPECT_EQ(gfx::getProperty(check, "Value").toDouble(), 1);
  click(widgetOf<QPushButton>("run1"));
  // Each control reaches the hook once, in the order the user used them.
  EXPECT_EQ(activated, (std::vector<double>{edit, popup, check, button}));
}

TEST_F(LayoutWindow, InputWhileAHandlerRunsIsIgnoredNotQueued) {
  auto* run = widgetOf<QPushButton>("run1");
  auto* play = widgetOf<QCheckBox>("play1");
  ASSERT_NE(run, nullptr);
  int toggles = 0;  // the input never reaches the widget at all
  QObject::connect(play, &QCheckBox::toggled, [&toggles] { ++toggles; });
  bool interfered = false;
  duringHandler = [&] {
    if (std::exchange(interfered, true)) return;
    // Clicks arriving while the handler pumps events (its playback), and a click made in code.
    click(run, true);
    clickBox(play, true);
    rt::pump();
    run->click();
    rt::pump();
  };
  click(run);
  settle();
  // Only the first click ran a handler. The posted clicks and the click made in code were dropped,
  // the check box never toggled, and no toggles count was recorded.
  EXPECT_EQ(activated, std::vector<double>{button});
  EXPECT_EQ(gfx::getProperty(check, "Value").toDouble(), 0);
  EXPECT_FALSE(play->isChecked());
  EXPECT_EQ(toggles, 0);

  click(run);  // the handler has ended: clicks count again
  EXPECT_EQ(activated, (std::vector<double>{button, button}));
}

TEST_F(LayoutWindow, ADialogOfTheMainWindowTakesClicksWhileAHandlerWaitsForAKey) {
  gfx::Handle dialog = 0;
  bool owned = false;
  duringHandler = [&] {
    dialog = gfx::errorDialog("Increase Fs!", "Bad Input", "modal");
    // A zero timer runs on the next turn of the event loop, which here is inside
    // gfx::waitForKeyPress below.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(windowOf(dialog))) {
        owned = box->parentWidget() == windowOf(window);
        click(box->button(QMessageBox::Ok));
      }
      postKeyTo(windowOf(window));
    });
    gfx::waitForKeyPress();
  };
  click(widgetOf<QPushButton>("run1"));
  settle();
  EXPECT_TRUE(owned);
  EXPECT_FALSE(gfx::isHandle(dialog)) << "the click closed it";
}

// The build's share folder: from the environment, or beside the tests' folder (where ctest runs
// them).
std::string shareFolder() {
  // TAVRIN_SHARE_DIR overrides the default. Otherwise the path is relative to the working
  // directory.
  if (const char* share = std::getenv("TAVRIN_SHARE_DIR")) return share;
  return "../share";
}

TEST_F(LayoutWindow, WindowsDrawnByAHandlerAppearWhenItPumps) {
  bool shownDuringHandler = false;
  duringHandler = [&] {
    gfx::selectFigure(100);
    gfx::linePlot(NumArray::row({0.1, -0.2, 0.3}));
    // The figure's window must become visible during this pump, before the handler returns.
    rt::pump();  // as sound playback does
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Top-level widgets are matched to figures by their "handle" property.
      shownDuringHandler = shownDuringHandler ||
                           (widget->property("handle").toDouble() == 100 && widget->isVisible());
    }
  };
  click(widgetOf<QPushButton>("run1"));
  EXPECT_TRUE(shownDuringHandler);
}

// The cursor the application shows now: its override, or none.
std::optional<Qt::CursorShape> cursorShown() {
  if (const QCursor* cursor = QApplication::overrideCursor()) return cursor->shape();
  return std::nullopt;
}

TEST_F(LayoutWindow, AHandlerShowsABusyCursorAndItsFiguresRepaintAsItGoesOn) {
  std::optional<Qt::CursorShape> whileComputing, whileWaitingForAKey;
  int curvesOnScreen = -1;
  duringHandler = [&] {
    whileComputing = cursorShown();
    gfx::selectFigure(100);
    gfx::linePlot(NumArray::row({0.1, -0.2, 0.3}));
    gfx::selectFigure(105);  // no pump of its own: the selection lets figure 100 repaint
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->property("handle").toDouble() != 100 || !widget->isVisible()) continue;
      // One line plot was drawn, so figure 100's plot already shows exactly one plottable,
      // although the handler has not pumped.
      if (auto* plot = widget->findChild<QCustomPlot*>()) curvesOnScreen = plot->plottableCount();
    }
    QTimer::singleShot(0, [&] {
      // While the handler waits for a key, the cursor is the arrow, not the busy cursor.
      whileWaitingForAKey = cursorShown();
      postKeyTo(windowOf(100));
    });
    gfx::waitForKeyPress();
  };
  click(widgetOf<QPushButton>("run1"));
  EXPECT_EQ(whileComputing, Qt::WaitCursor);
  EXPECT_EQ(curvesOnScreen, 1);
  EXPECT_EQ(whileWaitingForAKey, Qt::ArrowCursor);
  EXPECT_EQ(cursorShown(), std::nullopt);

  // A handler that fails (its error is reported) gives the cursor back too.
  duringHandler = [] { throw rt::Error("The band is empty."); };
  click(widgetOf<QPushButton>("run1"));
  EXPECT_EQ(cursorShown(), std::nullopt);
}

TEST_F(LayoutWindow, TheLogoStaysVisibleInItsHiddenAxes) {
  // The picture goes into the current axes. The check below finds it at the logo axes' place.
  gfx::imagePicture(qtfront::readPicture(shareFolder() + "/olvennlogo2.jpg"));
  gfx::setProperty(logo, "Visible", "off");
  // The render uses the window's own size, so its pixels line up with the Position values given in
  // SetUp.
  const QImage image = render(window, "main_window", 420, 240);
  // The logo's dark blue background fills its axes' place.
  const QImage place = image.copy(260, 10, 120, 60);
  const int navy = countPixels(place, [](QColor c) { return near(c, QColor(18, 32, 58), 30); });
  // More than half of the 120 × 60 = 7200 pixels, that is over 3600, must be the background
  // colour.
  EXPECT_GT(navy, 120 * 60 / 2);
  // And nothing of it leaks outside.
  const QImage left = image.copy(0, 130, 250, 100);
  EXPECT_EQ(countPixels(left, [](QColor c) { return near(c, QColor(18, 32, 58), 30); }), 0);
}

}  // namespace
