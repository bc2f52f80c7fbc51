#include "platform/qt/dialog_box.h"

namespace qtfront {

DialogBox::DialogBox(const gfx::Object& dialog, std::function<void()> closing)
    : QMessageBox(nullptr), handle_(dialog.handle) {
  setProperty("handle", handle_);
  setStandardButtons(QMessageBox::Ok);
  // "modal" keeps the user in the dialog until it is closed; the call that opened it has
  // returned long before.
  const bool modal = dialog.as<gfx::DialogState>().mode == "modal";
  setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  connect(this, &QDialog::finished, this, [closing = std::move(closing)] {
    if (closing) closing();
  });
}

void DialogBox::sync(const gfx::Object& dialog) {
  const auto& state = dialog.as<gfx::DialogState>();
  switch (state.kind) {
    case gfx::DialogKind::Error:
      setIcon(QMessageBox::Critical);
      break;
    case gfx::DialogKind::Warning:
      setIcon(QMessageBox::Warning);
      break;
    case gfx::DialogKind::Help:
      setIcon(QMessageBox::Information);
      break;
  }
  setWindowTitle(QString::fromStdString(state.title));
  setText(QString::fromStdString(state.message));
  setVisible(dialog.visible);
}

}  // namespace qtfront
