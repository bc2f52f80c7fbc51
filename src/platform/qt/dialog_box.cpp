#include "platform/qt/dialog_box.h"

#include "platform/qt/native_background.h"

namespace qtfront {

DialogBox::DialogBox(const gfx::Object& dialog, QWidget* owner, std::function<void()> closing,
                     std::function<QPoint(QSize)> place)
    : QMessageBox(owner), handle_(dialog.handle), place_(std::move(place)) {
  setProperty("handle", handle_);
  setStandardButtons(QMessageBox::Ok);
  const auto& state = dialog.as<gfx::DialogState>();
  // "modal" keeps the user in the dialog until it is closed; the call that opened it has
  // returned long before.
  const bool modal = state.mode == "modal";
  setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  staysOnTop_ =
      state.kind == gfx::DialogKind::Warning || (state.kind == gfx::DialogKind::Error && modal);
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

void DialogBox::showEvent(QShowEvent* event) {
  // The message box takes its final size here; the native window is not mapped yet.
  QMessageBox::showEvent(event);
  if (!placed_ && place_) {
    placed_ = true;
    setGeometry(QRect(place_(size()), size()));
  }
  setNativeBackground(*this, palette().color(QPalette::Window));
}

}  // namespace qtfront
