// The front end: keeps one window per window of the graphics model (figures, layout windows,
// dialogs) and draws the model into them; runs the nested event loops of the key-press wait and
// of the wait for windows; lets windows repaint while the program blocks; while one of the main
// window's handlers runs, shows a busy cursor, ignores input to the main window and holds back
// input to the others until the handler waits for a key or ends.
//
// Dialogs belong to the main window (or, without one, to the current figure) and open over it,
// offset from the dialogs already open. Error dialogs opened "modal" and warnings stay above every
// window of the program, help dialogs above the main window: the window system keeps a dialog
// above the window it belongs to, and, for the X server without a window manager, which stacks
// windows only as they are raised, the front end raises them again each time it shows a window.
//
// The model tells the front end what changed; the front end only notes which windows need
// drawing and brings them up to date when events are next processed (the event loop, the pump,
// the waits, a render), so a run that draws twenty figures draws each window once.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/model.h"
#include "platform/qt/control_view.h"
#include "platform/qt/window_places.h"

namespace qtfront {

class FigureWindow;
class DialogBox;

class FrontEnd : public QObject {
  Q_OBJECT

 public:
  FrontEnd();
  ~FrontEnd() override;
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Brings every window up to the model now.
  void sync();
  // Draws what changed and handles waiting events (the pump-while-blocking hook); during a
  // handler, user input stays queued.
  void pump();
  // Returns on a key press in any window, or at once when no window is shown, or when the last
  // shown window goes. The cursor is the normal one meanwhile.
  void waitForKeyPress();
  // Returns when the model holds no window any more.
  void waitForAllWindowsClosed();
  bool renderToPng(gfx::Handle window, const std::string& path, int width, int height);
  std::vector<gfx::Handle> windowsOnScreen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Pending {
    bool frame = false, place = false, plot = false, controls = false;
  };

  void observe(const gfx::Change& change);
  void scheduleSync();
  void syncWindow(gfx::Handle handle, const Pending& pending);
  // The window where the model's "Position" puts it, or, without one, at its place in the
  // cascade of new windows.
  void place(FigureWindow& window, const gfx::FigureState& figure);
  CascadeRoom cascadeRoom(const FigureWindow& placing) const;
  // The window a dialog belongs to: the main window, or the current figure's, or none.
  QWidget* dialogOwner(const QWidget* leaving = nullptr) const;
  QPoint dialogPlace(gfx::Handle dialog, QSize size) const;
  // After `shown` appeared: the dialogs that must be above it raised again, in the order they
  // were opened.
  void keepDialogsAbove(QWidget& shown);
  void closeView(gfx::Handle window);
  void checkWaits();
  void controlUsed(gfx::Handle control, const ControlInput& input);
  void userClosed(gfx::Handle window);
  bool inLayoutWindow(QObject* object) const;

  int observer_ = 0;
  std::map<gfx::Handle, QPointer<FigureWindow>> figures_;
  QPointer<FigureWindow> lastCascaded_;  // the new windows cascade from this one
  QPoint diagonalStart_;
  std::map<gfx::Handle, QPointer<DialogBox>> dialogs_;
  std::map<gfx::Handle, Pending> pending_;
  bool syncQueued_ = false, syncing_ = false, pumping_ = false;
  int handlersRunning_ = 0;
  QEventLoop* keyWait_ = nullptr;
  QEventLoop* closeWait_ = nullptr;
};

}  // namespace qtfront
