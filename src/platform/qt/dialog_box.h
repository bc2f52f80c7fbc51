// An error, warning or help dialog of the model as a message box that returns at once. Closing it
// deletes the dialog from the model; deleting it from the model closes it.
//
// Its Qt parent is the window it belongs to (the front end chooses it): the window system keeps
// the dialog above that window (transient-for) and Qt deletes it with that window, so the front
// end hands it to another one before a parent goes.
#pragma once

#include <QMessageBox>
#include <functional>

#include "platform/graphics/model.h"

namespace qtfront {

class DialogBox : public QMessageBox {
  Q_OBJECT

 public:
  // `place` gives the top-left corner of the dialog's inner area for its final size, just before
  // it first appears.
  DialogBox(const gfx::Object& dialog, QWidget* owner, std::function<void()> closing,
            std::function<QPoint(QSize)> place);

  gfx::Handle handle() const { return handle_; }
  // Error dialogs opened "modal" and warnings stay above every window of the program; the others
  // above the main window only.
  bool staysOnTop() const { return staysOnTop_; }
  // Title, message and kind; shown unless the model hides it.
  void sync(const gfx::Object& dialog);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  gfx::Handle handle_;
  bool staysOnTop_;
  std::function<QPoint(QSize)> place_;
  bool placed_ = false;
};

}  // namespace qtfront
