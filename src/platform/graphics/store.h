// Inside the graphics model: the one store of objects, handle allocation, creation and deletion
// with their notifications. Only the files of this folder include it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/graphics/model.h"

namespace gfx::detail {

struct Store {
  std::unordered_map<Handle, std::unique_ptr<Object>> objects;
  int64_t objectCounter = 0;  // ordinary handles: counter + kHandleFraction
  int64_t windowCounter = 0;  // layout windows: k / (k + 1), between 0 and 1
  std::vector<double> selections;
  std::deque<int> keys;
  std::function<void(Handle)> controlActivated;
  std::function<void()> keyPressWait;
  std::vector<std::pair<int, Observer>> observers;
  int observerCounter = 0;
  int quiet = 0;                // > 0: notifications are held back (objects being built)
  std::vector<Handle> pending;  // images and surfaces that still hold their full data
};

// The part of an ordinary handle after the point: a binary fraction, so it is exact and its
// console text stays short.
inline constexpr double kHandleFraction = 1.0 / 1024.0;

Store& store();

// Raises the graphics error with `message`.
[[noreturn]] void fail(std::string message);
// A handle as text for messages.
std::string handleText(Handle handle);

Object* findMutable(Handle handle);
// The object of `handle`, or the error naming a handle that is not (or no longer) an object.
Object& objectOf(Handle handle);
Object& root();

template <typename State>
State& stateOf(Object& object) {
  return std::get<State>(object.state);
}

Handle newObjectHandle();
Handle newWindowHandle();

// Adds an object under `parent` without telling observers; announce() tells them once it is set
// up. An object refused while being set up is taken away with discard().
Object& addObject(Handle handle, ObjectKind kind, Handle parent, ObjectState state);
void announce(const Object& object);
void discard(Handle handle);

// Removes an object and everything below it; observers hear of each (innermost first). Current
// figure and current axes move to the most recent remaining ones.
void removeObject(Handle handle);

void notify(ChangeKind kind, const Object& object, std::string_view aspect = "");
inline void changed(const Object& object, std::string_view aspect) {
  notify(ChangeKind::Changed, object, aspect);
}

// Holds notifications back while it lives (an object is being built).
class QuietScope {
 public:
  QuietScope() { ++store().quiet; }
  ~QuietScope() { --store().quiet; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;
};

// Current figure and axes. Changing either settles the drawing (graphics.h).
void makeCurrentFigure(Handle figure);
void makeCurrentAxes(Object& figure, Handle axes);
// Creates figure `number` (its handle is the number), makes it current and logs the selection.
Handle newNumberedFigure(int64_t number);

// Lets go of the full data of every image and surface that still holds it.
void settlePending();

// Empties an axes for a plot made with curve hold off.
void clearAxes(Object& axes);

}  // namespace gfx::detail
