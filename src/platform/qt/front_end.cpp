#include "platform/qt/front_end.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <iostream>

#include "platform/graphics/graphics.h"
#include "platform/qt/dialog_box.h"
#include "platform/qt/figure_window.h"
#include "platform/runtime/error.h"

namespace qtfront {
namespace {

bool isWindowKind(gfx::ObjectKind kind) {
  return kind == gfx::ObjectKind::Figure || kind == gfx::ObjectKind::Dialog;
}

// Whether the model holds a window (shown ones only, with `shown`).
bool anyWindow(bool shown) {
  for (gfx::Handle child : gfx::rootObject().children) {
    const gfx::Object* window = gfx::findObject(child);
    if (window != nullptr && isWindowKind(window->kind) && (!shown || window->visible)) {
      return true;
    }
  }
  return false;
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Errors must not cross Qt's event handling: they are reported the way the program reports
// errors at its top level, and the program goes on.
void report(const std::exception& error) {
  if (const auto* own = dynamic_cast<const rt::Error*>(&error)) {
    std::cout << rt::formatErrorReport(*own) << std::flush;
  } else {
    std::cout << rt::formatErrorReport(error) << std::flush;
  }
}

// Counts a running handler for as long as it lives.
class Running {
 public:
  explicit Running(int& count) : count_(count) { ++count_; }
  ~Running() { --count_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  int& count_;
};

// The application's cursor is `shape` for as long as this lives (the one before comes back, also
// when a handler fails).
class CursorScope {
 public:
  explicit CursorScope(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
  ~CursorScope() { QApplication::restoreOverrideCursor(); }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;
};

}  // namespace

FrontEnd::FrontEnd() {
  observer_ = gfx::subscribe([this](const gfx::Change& change) { observe(change); });
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (keyWait_ != nullptr) keyWait_->quit();
    if (closeWait_ != nullptr) closeWait_->quit();
  });
  // Windows the model already holds are drawn on the first sync.
  scheduleSync();
}

FrontEnd::~FrontEnd() {
  gfx::unsubscribe(observer_);
  qApp->removeEventFilter(this);
  for (auto& [handle, window] : figures_) delete window.data();
  for (auto& [handle, dialog] : dialogs_) delete dialog.data();
}

void FrontEnd::observe(const gfx::Change& change) {
  using gfx::ChangeKind;
  using gfx::ObjectKind;
  const bool gone = change.kind == ChangeKind::Deleted;
  if (change.objectKind == ObjectKind::Root) return;
  if (isWindowKind(change.objectKind)) {
    if (gone) {
      pending_.erase(change.handle);
      closeView(change.handle);
    } else {
      Pending& p = pending_[change.handle];
      const bool all = change.kind == ChangeKind::Created;
      const std::string& aspect = change.aspect;
      const bool placed = all || aspect == "Position" || aspect == "Units";
      p.frame = true;
      p.place = p.place || placed;
      p.plot = p.plot || placed || aspect == "Colormap" || aspect == "Color" || aspect == "Zoom";
      p.controls = p.controls || placed;
    }
    checkWaits();
  } else {
    const auto window = gfx::windowOf(gone ? change.parent : change.handle);
    if (!window) return;
    Pending& p = pending_[*window];
    if (change.objectKind == ObjectKind::Control) {
      p.controls = true;
    } else {
      p.plot = true;
      p.frame = p.frame || change.objectKind == ObjectKind::Axes;  // the title names the window
    }
  }
  scheduleSync();
}

void FrontEnd::scheduleSync() {
  if (syncQueued_) return;
  syncQueued_ = true;
  QTimer::singleShot(0, this, [this] { sync(); });
}

void FrontEnd::sync() {
  if (syncing_) return;
  syncing_ = true;
  syncQueued_ = false;
  for (gfx::Handle handle : gfx::rootObject().children) {
    const gfx::Object* window = gfx::findObject(handle);
    if (window == nullptr) continue;
    if (window->kind == gfx::ObjectKind::Figure && !figures_.contains(handle)) {
      figures_[handle] = new FigureWindow(
          *window, [this](gfx::Handle c, const ControlInput& in) { controlUsed(c, in); },
          [this, handle] { userClosed(handle); });
      pending_[handle] = {true, true, true, true};
    } else if (window->kind == gfx::ObjectKind::Dialog && !dialogs_.contains(handle)) {
      dialogs_[handle] = new DialogBox(
          *window, dialogOwner(), [this, handle] { userClosed(handle); },
          [this, handle](QSize size) { return dialogPlace(handle, size); });
      pending_[handle] = {true, true, true, true};
    }
  }
  const auto work = std::move(pending_);
  pending_.clear();
  for (const auto& [handle, pending] : work) syncWindow(handle, pending);
  syncing_ = false;
}

void FrontEnd::syncWindow(gfx::Handle handle, const Pending& pending) {
  const gfx::Object* object = gfx::findObject(handle);
  if (object == nullptr) return;
  try {
    if (object->kind == gfx::ObjectKind::Dialog) {
      DialogBox* dialog = dialogs_[handle];
      if (dialog == nullptr) return;
      const bool hidden = !dialog->isVisible();
      dialog->sync(*object);
      if (hidden && dialog->isVisible()) keepDialogsAbove(*dialog);
      return;
    }
    FigureWindow* window = figures_[handle];
    if (window == nullptr) return;
    if (pending.frame) window->syncFrame(*object);
    if (pending.place) place(*window, object->as<gfx::FigureState>());
    if (pending.controls) window->syncControls(*object);
    if (pending.plot) window->syncPlot(*object);
    // Laid out and its plot built before it first appears.
    const bool hidden = !window->isVisible();
    window->syncVisibility(*object);
    if (hidden && window->isVisible()) keepDialogsAbove(*window);
  } catch (const std::exception& error) {
    report(error);
  }
}

void FrontEnd::place(FigureWindow& window, const gfx::FigureState& figure) {
  const QRect given = positionOnScreen(figure);
  if (figure.positionGiven) {
    // The model's place each time it changes; a window the user moved stays where it is when
    // the model only draws into it again.
    if (window.placeGiven() != given) window.placeAt(given);
    return;
  }
  if (window.placeGiven()) return;  // placed once, when it first appeared
  const CascadePlace cascade = cascadePlace(cascadeRoom(window), given.size());
  window.placeAt(cascade.place);
  lastCascaded_ = &window;
  diagonalStart_ = cascade.diagonalStart;
}

CascadeRoom FrontEnd::cascadeRoom(const FigureWindow& placing) const {
  CascadeRoom room;
  const FigureWindow* panel = nullptr;
  for (const auto& [handle, window] : figures_) {
    if (!window || !window->isVisible() || window.data() == &placing) continue;
    if (window->isLayoutWindow()) {
      if (panel == nullptr) panel = window.data();
    } else {
      room.windows.push_back(window->geometry());
    }
  }
  // The frame the window system put around the panel, which has been on screen for a while (a
  // window just shown may not know its frame yet).
  if (panel != nullptr) {
    const QRect inner = panel->geometry(), outer = panel->frameGeometry();
    room.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  const QScreen* screen = panel != nullptr ? panel->screen() : QGuiApplication::primaryScreen();
  room.available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (panel != nullptr) room.panel = panel->geometry();
  // Where the cascade put the last window: the window system may still shift a window it has
  // just shown by its frame, and a window the user moved does not take the cascade with it.
  if (lastCascaded_ && lastCascaded_->isVisible() && lastCascaded_->placeGiven()) {
    room.last = lastCascaded_->placeGiven()->topLeft();
    room.diagonalStart = diagonalStart_;
  }
  return room;
}

QWidget* FrontEnd::dialogOwner(const QWidget* leaving) const {
  for (const auto& [handle, window] : figures_) {
    if (window && window->isLayoutWindow() && window.data() != leaving) return window.data();
  }
  const std::optional<gfx::Handle> current = gfx::rootObject().as<gfx::RootState>().currentFigure;
  if (current) {
    if (const auto it = figures_.find(*current);
        it != figures_.end() && it->second.data() != leaving) {
      return it->second.data();
    }
  }
  return nullptr;
}

QPoint FrontEnd::dialogPlace(gfx::Handle handle, QSize size) const {
  DialogRoom room;
  const DialogBox* dialog = nullptr;
  if (const auto it = dialogs_.find(handle); it != dialogs_.end()) dialog = it->second.data();
  const QWidget* owner = dialog != nullptr ? dialog->parentWidget() : nullptr;
  if (owner != nullptr && owner->isVisible()) {
    room.owner = owner->geometry();
    const QRect inner = owner->geometry(), outer = owner->frameGeometry();
    room.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  room.available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  for (const auto& [other, box] : dialogs_) {
    if (box && other != handle && box->isVisible()) room.dialogs.push_back(box->geometry());
  }
  return qtfront::dialogPlace(room, size);
}

void FrontEnd::keepDialogsAbove(QWidget& shown) {
  // What the program shows comes to the top, as it does with a window manager.
  shown.raise();
  const auto* dialog = qobject_cast<const DialogBox*>(&shown);
  if (dialog != nullptr && dialog->staysOnTop()) return;
  const auto* figure = qobject_cast<const FigureWindow*>(&shown);
  const bool panel = figure != nullptr && figure->isLayoutWindow();
  // Help dialogs above the panel, then those above everything; each group in the order opened,
  // so the newest ends on top.
  for (const bool onTop : {false, true}) {
    if (!onTop && !panel) continue;
    for (gfx::Handle handle : gfx::rootObject().children) {
      const auto it = dialogs_.find(handle);
      if (it == dialogs_.end() || !it->second || !it->second->isVisible()) continue;
      if (it->second->staysOnTop() == onTop && it->second.data() != &shown) it->second->raise();
    }
  }
}

void FrontEnd::closeView(gfx::Handle handle) {
  QWidget* view = nullptr;
  if (const auto it = figures_.find(handle); it != figures_.end()) {
    view = it->second.data();
    figures_.erase(it);
  } else if (const auto at = dialogs_.find(handle); at != dialogs_.end()) {
    view = at->second.data();
    dialogs_.erase(at);
  }
  if (view == nullptr) return;
  // Qt deletes a window's dialogs with it, while the model keeps them: they go to another owner.
  for (auto& [dialogHandle, dialog] : dialogs_) {
    if (!dialog || dialog->parentWidget() != view) continue;
    const bool shown = dialog->isVisible();
    const QRect where = dialog->geometry();
    dialog->setParent(dialogOwner(view), dialog->windowFlags());
    dialog->setGeometry(where);
    if (shown) {
      dialog->show();
      keepDialogsAbove(*dialog);
    }
  }
  // Later: the window may be the one whose close or click led here.
  view->hide();
  view->deleteLater();
}

void FrontEnd::checkWaits() {
  if (keyWait_ != nullptr && !anyWindow(true)) keyWait_->quit();
  if (closeWait_ != nullptr && !anyWindow(false)) closeWait_->quit();
}

void FrontEnd::userClosed(gfx::Handle window) {
  try {
    gfx::closeWindow(window);
  } catch (const std::exception& error) {
    report(error);
  }
}

void FrontEnd::controlUsed(gfx::Handle control, const ControlInput& input) {
  // An edit can report its text as its window goes (it loses the focus): nothing to do then.
  if (!gfx::isHandle(control)) return;
  const auto window = gfx::windowOf(control);
  if (handlersRunning_ > 0) {
    // Ignored, not queued: the control shows the model's value again.
    if (window) pending_[*window].controls = true;
    scheduleSync();
    return;
  }
  try {
    if (input.text) gfx::setProperty(control, "String", *input.text);
    if (input.value) gfx::setProperty(control, "Value", *input.value);
    const Running running(handlersRunning_);
    const CursorScope busy(Qt::WaitCursor);
    gfx::activateControl(control);
  } catch (const std::exception& error) {
    report(error);
  }
}

bool FrontEnd::inLayoutWindow(QObject* object) const {
  for (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr;
       widget = widget->parentWidget()) {
    // A dialog owned by the main window is a window of its own, not a part of it.
    if (qobject_cast<DialogBox*>(widget) != nullptr) return false;
    if (const auto* window = qobject_cast<FigureWindow*>(widget)) return window->isLayoutWindow();
  }
  return false;
}

bool FrontEnd::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && keyWait_ != nullptr &&
      (watched->isWidgetType() || watched->isWindowType())) {
    keyWait_->quit();
    return true;  // the key ends the wait and goes nowhere else
  }
  if (handlersRunning_ > 0 && isUserInput(type) && inLayoutWindow(watched)) return true;
  return QObject::eventFilter(watched, event);
}

void FrontEnd::pump() {
  if (pumping_) return;
  pumping_ = true;
  sync();
  // While a handler runs, what the user does (clicks, keys, closing a window) waits in Qt's queue
  // until the handler waits for a key or ends: a window closed in the middle of a run would take
  // the figure the run is drawing with it. Painting, resizing and timers go on.
  QCoreApplication::processEvents(handlersRunning_ > 0 ? QEventLoop::ExcludeUserInputEvents
                                                       : QEventLoop::AllEvents);
  pumping_ = false;
}

void FrontEnd::waitForKeyPress() {
  sync();
  if (!anyWindow(true)) return;
  // The program waits for the user now, not the other way round.
  const CursorScope waiting(Qt::ArrowCursor);
  QEventLoop loop;
  QEventLoop* outer = std::exchange(keyWait_, &loop);
  loop.exec();
  keyWait_ = outer;
}

void FrontEnd::waitForAllWindowsClosed() {
  sync();
  if (!anyWindow(false)) return;
  QEventLoop loop;
  QEventLoop* outer = std::exchange(closeWait_, &loop);
  loop.exec();
  closeWait_ = outer;
}

bool FrontEnd::renderToPng(gfx::Handle handle, const std::string& path, int width, int height) {
  sync();
  QImage image;
  if (const auto it = figures_.find(handle); it != figures_.end() && it->second) {
    image = it->second->render(width, height);
  } else if (const auto at = dialogs_.find(handle); at != dialogs_.end() && at->second) {
    image = at->second->grab().toImage();
  }
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

std::vector<gfx::Handle> FrontEnd::windowsOnScreen() const {
  std::vector<gfx::Handle> shown;
  for (const auto& [handle, window] : figures_) {
    if (window && window->isVisible()) shown.push_back(handle);
  }
  for (const auto& [handle, dialog] : dialogs_) {
    if (dialog && dialog->isVisible()) shown.push_back(handle);
  }
  return shown;
}

}  // namespace qtfront
