// The key-press wait and the wait for windows: nested event loops that end on a key in any
// window, on the last window going, and never hang when there is nothing to wait for.
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "qt_fixture.h"

namespace {

using rt::NumArray;

// Ends any wait after five seconds by closing every window, and says whether it had to.
class Deadline {
 public:
  Deadline() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      expired_ = true;
      gfx::resetModel();
    });
    timer_.start(5000);
  }
  bool expired() const { return expired_; }

 private:
  QTimer timer_;
  bool expired_ = false;
};

void postKey(QWidget* target) {
  QCoreApplication::postEvent(target,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
}

class Waits : public QtFrontTest {};

TEST_F(Waits, AKeyPostedToAnyWindowEndsTheKeyPressWait) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({1, 2, 3}));
  gfx::selectFigure(2);
  const gfx::Handle main = gfx::createWindow({{"Name", NumArray::text("tavrin2")}});
  const gfx::Handle edit = gfx::createControl(main, "edit", {{"String", NumArray::text("500")}});
  const gfx::Handle dialog =
      gfx::errorDialog("You must enter a numeric value", "Bad Input", "non-modal");
  for (gfx::Handle window : {1.0, 2.0, main, dialog}) {
    SCOPED_TRACE(window);
    QWidget* target = windowOf(window);
    ASSERT_NE(target, nullptr);
    const Deadline deadline;
    postKey(target);
    gfx::waitForKeyPress();
    EXPECT_FALSE(deadline.expired());
  }
  // The key that ends the wait reaches no control.
  auto* box = windowOf(main)->findChild<QLineEdit*>();
  ASSERT_NE(box, nullptr);
  const Deadline deadline;
  postKey(box);
  gfx::waitForKeyPress();
  EXPECT_FALSE(deadline.expired());
  settle();
  EXPECT_EQ(box->text().toStdString(), "500");
  EXPECT_EQ(gfx::getProperty(edit, "String").toUtf8(), "500");
}

TEST_F(Waits, TheKeyPressWaitEndsWhenTheLastShownWindowGoesAndNeverWaitsForNothing) {
  {
    const Deadline deadline;
    gfx::waitForKeyPress();  // no window at all
    EXPECT_FALSE(deadline.expired());
  }
  gfx::selectFigure(7);
  gfx::setProperty(7, "Visible", "off");
  {
    const Deadline deadline;
    gfx::waitForKeyPress();  // no window a key could reach
    EXPECT_FALSE(deadline.expired());
  }
  gfx::setProperty(7, "Visible", "on");
  gfx::selectFigure(8);
  QTimer::singleShot(0, [] { gfx::closeWindow(7); });
  QTimer::singleShot(20, [] { windowOf(8)->close(); });  // as the user closes it
  const Deadline deadline;
  gfx::waitForKeyPress();
  EXPECT_FALSE(deadline.expired());
  EXPECT_FALSE(gfx::isHandle(8));
}

TEST_F(Waits, TheWaitForWindowsEndsWhenEveryWindowIsClosed) {
  qtfront::waitForAllWindowsClosed();  // nothing open: returns at once

  gfx::selectFigure(100);
  gfx::selectFigure(105);
  const gfx::Handle main = gfx::createWindow();
  const gfx::Handle help = gfx::helpDialog("Resonance 1 ...", "Playing");
  settle();
  int step = 0;
  QTimer stepper;
  QObject::connect(&stepper, &QTimer::timeout, [&] {
    const gfx::Handle order[] = {105, main, help, 100};
    if (step < 4) {
      if (QWidget* window = windowOf(order[step])) window->close();
      ++step;
    }
  });
  stepper.start(10);
  const Deadline deadline;
  qtfront::waitForAllWindowsClosed();
  EXPECT_FALSE(deadline.expired());
  EXPECT_EQ(step, 4);
  EXPECT_TRUE(gfx::rootObject().children.empty());
}

}  // namespace
