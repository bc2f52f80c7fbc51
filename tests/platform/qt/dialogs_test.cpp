// Error, warning and help dialogs as message boxes that return at once: replaced by title, closed
// by handle, and deleted from the model when the user closes them; owned by the main window,
// offset from each other on the screen, and raised above the windows shown after them.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <vector>

#include "qt_fixture.h"

namespace {

class Dialogs : public QtFrontTest {
 protected:
  static QMessageBox* boxOf(gfx::Handle dialog) {
    return qobject_cast<QMessageBox*>(windowOf(dialog));
  }
};

// The windows the front end raises (Qt tells each widget it raised), by handle, in order.
class RaiseLog : public QObject {
 public:
  RaiseLog() { qApp->installEventFilter(this); }
  ~RaiseLog() override { qApp->removeEventFilter(this); }
  RaiseLog(const RaiseLog&) = delete;
  RaiseLog& operator=(const RaiseLog&) = delete;

  std::vector<double> raised;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ZOrderChange && widget != nullptr && widget->isWindow() &&
        widget->property("handle").isValid()) {
      raised.push_back(widget->property("handle").toDouble());
    }
    return false;
  }
};

TEST_F(Dialogs, AnErrorDialogShowsItsTextAndClosingItDeletesItFromTheModel) {
  const gfx::Handle bad = gfx::errorDialog("You must enter a numeric value", "Bad Input", "modal");
  QMessageBox* box = boxOf(bad);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle().toStdString(), "Bad Input");
  EXPECT_EQ(box->text().toStdString(), "You must enter a numeric value");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);

  box->button(QMessageBox::Ok)->click();
  settle();
  EXPECT_FALSE(gfx::isHandle(bad));
  EXPECT_TRUE(qtfront::windowsOnScreen().empty());
}

TEST_F(Dialogs, AHelpDialogReplacesOneOfTheSameTitleAndClosesByHandle) {
  gfx::helpDialog("Resonance 1 ...", "Playing");
  const gfx::Handle second = gfx::helpDialog("Resonance 2 ...", "Playing");
  EXPECT_EQ(qtfront::windowsOnScreen(), std::vector<double>{second});
  QMessageBox* box = boxOf(second);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "Resonance 2 ...");
  EXPECT_EQ(box->icon(), QMessageBox::Information);
  EXPECT_EQ(box->windowModality(), Qt::NonModal);

  gfx::closeWindow(second);
  EXPECT_TRUE(qtfront::windowsOnScreen().empty());
  gfx::closeWindow(second);  // already gone: nothing happens
  EXPECT_FALSE(qtfront::renderFigureToPng(second, "qt_pictures/gone.png", 100, 100));
}

TEST_F(Dialogs, AWarningDialogShowsTheWarningIcon) {
  QMessageBox* box = boxOf(gfx::warningDialog("Cannot play the sound ...", "No Sound"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle().toStdString(), "No Sound");
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

TEST_F(Dialogs, DialogsBelongToTheMainWindowAndOpenOffsetFromEachOtherOnTheScreen) {
  const gfx::Handle main =
      gfx::createWindow({{"Name", rt::NumArray::text("tavrin2")},
                         {"Position", rt::NumArray::row({100, 100, 500, 300})}});
  const gfx::Handle first = gfx::errorDialog("Increase Fs!", "Bad Input", "modal");
  const gfx::Handle second = gfx::errorDialog("Increase Fs!", "Bad Input", "modal");
  QMessageBox* one = boxOf(first);
  QMessageBox* two = boxOf(second);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->parentWidget(), windowOf(main));
  EXPECT_EQ(two->parentWidget(), windowOf(main));
  // Same text, same size: the second a step down and right, so the first one's title shows.
  EXPECT_EQ(two->geometry().topLeft() - one->geometry().topLeft(), QPoint(32, 32));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(one->frameGeometry()));
  EXPECT_TRUE(screen.contains(two->frameGeometry()));

  // The main window goes: Qt would take its dialogs with it; they stay, with no owner left.
  gfx::closeWindow(main);
  settle();
  ASSERT_EQ(boxOf(first), one);
  EXPECT_EQ(one->parentWidget(), nullptr);
  EXPECT_EQ(qtfront::windowsOnScreen().size(), 2u);
  one->button(QMessageBox::Ok)->click();
  settle();
  EXPECT_FALSE(gfx::isHandle(first));
  EXPECT_TRUE(gfx::isHandle(second));

  // Without a main window a dialog belongs to the current figure.
  gfx::selectFigure(100);
  EXPECT_EQ(boxOf(gfx::warningDialog("Cannot play ...", "No Sound"))->parentWidget(),
            windowOf(100));
}

TEST_F(Dialogs, ErrorsAndWarningsAreRaisedAboveEveryWindowShownAfterThemHelpAboveThePanel) {
  const gfx::Handle main = gfx::createWindow({{"Visible", rt::NumArray::text("off")}});
  const gfx::Handle help = gfx::helpDialog("MODIFIED...ORIGINAL...", "AURALIZING RESONANCE 1");
  const gfx::Handle bad = gfx::errorDialog("Increase Fs!", "Bad Input", "modal");
  const gfx::Handle warning = gfx::warningDialog("Cannot play ...", "No Sound");
  const gfx::Handle other = gfx::errorDialog("Not on top", "Other", "non-modal");
  settle();
  RaiseLog log;
  // The panel appears: the non-modal dialogs above it, then the modal error and the warning
  // above all, each group in the order opened.
  gfx::setProperty(main, "Visible", "on");
  settle();
  EXPECT_EQ(log.raised, (std::vector<double>{main, help, other, bad, warning}));

  // Figures drawn later come up, and the error and the warning above them again.
  for (double number : {100, 105}) {
    log.raised.clear();
    gfx::selectFigure(number);
    gfx::linePlot(rt::NumArray::row({1, 2}));
    settle();
    EXPECT_EQ(log.raised, (std::vector<double>{number, bad, warning})) << number;
  }
  // Drawing into a figure on screen raises nothing, however often the events are turned.
  log.raised.clear();
  gfx::linePlot(rt::NumArray::row({2, 1}));
  for (int i = 0; i < 5; ++i) rt::pump();
  EXPECT_TRUE(log.raised.empty());

  // A new help dialog comes up under them.
  gfx::closeWindow(help);
  const gfx::Handle next = gfx::helpDialog("MODIFIED...ORIGINAL...", "AURALIZING RESONANCE 2");
  settle();
  EXPECT_EQ(log.raised, (std::vector<double>{next, bad, warning}));
}

}  // namespace
