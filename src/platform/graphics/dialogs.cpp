// Error, help and warning dialogs, the key-press wait and the control-activated hook.
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/graphics/properties.h"
#include "platform/graphics/store.h"

namespace gfx {
namespace {

Handle openDialog(DialogKind kind, const rt::NumArray& message, const rt::NumArray& title,
                  std::string mode, bool replaceSameTitle) {
  DialogState state;
  state.kind = kind;
  state.message = detail::labelText(message, "A dialog message");
  state.title = detail::labelText(title, "A dialog title");
  state.mode = std::move(mode);
  if (replaceSameTitle) {
    // The children are copied because removeObject changes the root's children while this loop
    // runs.
    const std::vector<Handle> windows = detail::root().children;
    for (Handle window : windows) {
      const Object& open = detail::objectOf(window);
      // Only a dialog of the same kind with exactly the same title is replaced. Example: a second
      // help dialog titled "Info" closes the first, but an error dialog titled "Info" stays open.
      if (open.kind == ObjectKind::Dialog && open.as<DialogState>().kind == kind &&
          open.as<DialogState>().title == state.title) {
        detail::removeObject(window);
      }
    }
  }
  Object& dialog = detail::addObject(detail::newObjectHandle(), ObjectKind::Dialog, kRootHandle,
                                     std::move(state));
  detail::announce(dialog);
  return dialog.handle;
}

}  // namespace

Handle errorDialog(const rt::NumArray& message, const rt::NumArray& title,
                   const rt::NumArray& mode) {
  mode.require();
  std::string chosen;
  if (mode.isText()) {
    // All three words are tried. A mode that is not text, or matches none of them, leaves chosen
    // empty.
    for (std::string_view word : {"modal", "non-modal", "replace"}) {
      if (detail::sameWord(mode.toUtf8(), word)) chosen = word;
    }
  }
  if (chosen.empty()) {
    detail::fail("An error dialog's mode is \"modal\", \"non-modal\" or \"replace\".");
  }
  // Only "replace" closes earlier error dialogs with the same title; "modal" and "non-modal"
  // dialogs stack.
  return openDialog(DialogKind::Error, message, title, chosen, chosen == "replace");
}

Handle helpDialog(const rt::NumArray& message, const rt::NumArray& title) {
  // Help and warning dialogs always replace an open dialog of the same kind and title.
  return openDialog(DialogKind::Help, message, title, "non-modal", true);
}

Handle warningDialog(std::string_view message, std::string_view title) {
  return openDialog(DialogKind::Warning, rt::NumArray::text(message), rt::NumArray::text(title),
                    "non-modal", true);
}

Handle errorDialog(std::string_view message, std::string_view title, std::string_view mode) {
  return errorDialog(rt::NumArray::text(message), rt::NumArray::text(title),
                     rt::NumArray::text(mode));
}

Handle helpDialog(std::string_view message, std::string_view title) {
  return helpDialog(rt::NumArray::text(message), rt::NumArray::text(title));
}

void waitForKeyPress() {
  detail::settlePending();
  auto& s = detail::store();
  // An installed hook does the waiting. Without a hook, one queued key is consumed, and with no
  // key queued the call returns at once.
  if (s.keyPressWait) {
    s.keyPressWait();
  } else if (!s.keys.empty()) {
    s.keys.pop_front();
  }
}

void setKeyPressWaitHook(std::function<void()> hook) {
  detail::store().keyPressWait = std::move(hook);
}

// Queued keys are consumed first in, first out by waitForKeyPress when no hook is set.
void queueKeyPress(int key) { detail::store().keys.push_back(key); }

std::size_t queuedKeyPresses() { return detail::store().keys.size(); }

void activateControl(Handle control) {
  const Object* object = findObject(control);
  // A handle that is gone, or that is not a control, is ignored without an error.
  if (object == nullptr || object->kind != ObjectKind::Control) return;
  // A copy: the handler may install another hook while it runs.
  const auto hook = detail::store().controlActivated;
  if (hook) hook(control);
}

void setControlActivatedHook(std::function<void(Handle)> hook) {
  detail::store().controlActivated = std::move(hook);
}

}  // namespace gfx
