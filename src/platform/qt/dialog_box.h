// An error or help dialog of the model as a message box that returns at once. Closing it deletes
// the dialog from the model; deleting it from the model closes it.
#pragma once

#include <QMessageBox>
#include <functional>

#include "platform/graphics/model.h"

namespace qtfront {

class DialogBox : public QMessageBox {
  Q_OBJECT

 public:
  DialogBox(const gfx::Object& dialog, std::function<void()> closing);

  gfx::Handle handle() const { return handle_; }
  // Title, message and kind; shown unless the model hides it.
  void sync(const gfx::Object& dialog);

 private:
  gfx::Handle handle_;
};

}  // namespace qtfront
