// Error, warning and help dialogs as message boxes that return at once: replaced by title, closed
// by handle, and deleted from the model when the user closes them.
#include <QAbstractButton>
#include <QMessageBox>

#include "qt_fixture.h"

namespace {

class Dialogs : public QtFrontTest {
 protected:
  static QMessageBox* boxOf(gfx::Handle dialog) {
    return qobject_cast<QMessageBox*>(windowOf(dialog));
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

}  // namespace
