/*
 * Keeps every graphics object in one process-wide map from handle to owned object, with the root
 * object created on first use. Objects are added under a parent without notice and announced once
 * set up. Removal takes a whole subtree, innermost first, and drops it from the pending list. It
 * then moves the current figure and current axes to the last remaining ones. Observers hear of
 * changes through tellObservers, which stays silent while a QuietScope lives. Images and surfaces
 * that still hold full data are settled before the current figure or axes changes.
 */
#include "platform/graphics/store.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/graphics.h"
#include "platform/graphics/grid_data.h"
#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"

namespace gfx {
namespace detail {

Store& store() {
  // Built once, on the first call, together with the root object and its RootState, so every later
  // call finds the root under kRootHandle.
  static Store* instance = [] {
    auto* s = new Store;  // never destroyed: observers may outlive static destruction order
    auto rootObject = std::make_unique<Object>();
    rootObject->handle = kRootHandle;
    rootObject->kind = ObjectKind::Root;
    rootObject->state = RootState{};
    s->objects.emplace(kRootHandle, std::move(rootObject));
    return s;
  }();
  return *instance;
}

void fail(std::string message) { throw rt::Error(std::move(message), rt::ErrorKind::Graphics); }

std::string handleText(Handle handle) { return rt::numberToText(handle); }

Object* findMutable(Handle handle) {
  auto& objects = store().objects;
  const auto it = objects.find(handle);
  return it == objects.end() ? nullptr : it->second.get();
}

Object& objectOf(Handle handle) {
  Object* object = findMutable(handle);
  if (object == nullptr) {
    fail("The graphics handle " + handleText(handle) +
         " does not name an object (it may have "
         "been closed).");
  }
  return *object;
}

Object& root() { return *findMutable(kRootHandle); }

// The first call gives 1 + 1/1024 = 1.0009765625. Its fraction keeps ordinary handles apart from
// the whole-number handles of numbered figures.
Handle newObjectHandle() { return static_cast<double>(++store().objectCounter) + kHandleFraction; }

// k = 1, 2, 3 give 0.5, 2/3 and 0.75. These lie strictly between the root handle 0 and the
// ordinary handles, which are all above 1.
Handle newWindowHandle() {
  const auto k = static_cast<double>(++store().windowCounter);
  return k / (k + 1.0);
}

// The map takes ownership of the heap object, so `added` stays valid after the move. `parent` must
// already be an object, or objectOf raises the graphics error.
Object& addObject(Handle handle, ObjectKind kind, Handle parent, ObjectState state) {
  auto object = std::make_unique<Object>();
  object->handle = handle;
  object->kind = kind;
  object->parent = parent;
  object->state = std::move(state);
  Object& added = *object;
  store().objects.emplace(handle, std::move(object));
  objectOf(parent).children.push_back(handle);
  return added;
}

void announce(const Object& object) { notify(ChangeKind::Created, object); }

namespace {

void tellObservers(const Change& change) {
  Store& s = store();
  // While quiet is above zero, changes are dropped here, not queued.
  if (s.quiet > 0 || s.observers.empty()) return;
  // A copy, so that an observer may unsubscribe while it is called.
  const auto observers = s.observers;
  for (const auto& entry : observers) entry.second(change);
}

void eraseChild(Object& parent, Handle child) {
  auto& c = parent.children;
  c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

// Removes the subtree; `tell` says whether observers hear of it.
void removeSubtree(Handle handle, bool tell) {
  Object* object = findMutable(handle);
  if (object == nullptr) return;
  // A copy is needed because each recursive call erases its child from this list through
  // eraseChild.
  const std::vector<Handle> children = object->children;
  for (Handle child : children) removeSubtree(child, tell);
  auto& pending = store().pending;
  pending.erase(std::remove(pending.begin(), pending.end(), handle), pending.end());
  if (Object* parent = findMutable(object->parent)) eraseChild(*parent, handle);
  // The Change is built before the erase, which frees `object` and with it the parent and kind it
  // reads.
  const Change gone{ChangeKind::Deleted, handle, object->parent, object->kind, ""};
  store().objects.erase(handle);
  if (tell) tellObservers(gone);
}

bool isWindow(const Object& object) {
  return object.kind == ObjectKind::Figure || object.kind == ObjectKind::Dialog;
}

}  // namespace

void discard(Handle handle) { removeSubtree(handle, false); }

void removeObject(Handle handle) {
  if (handle == kRootHandle) fail("The root object (handle 0) cannot be deleted.");
  Object* object = findMutable(handle);
  // An unknown handle is ignored here, unlike in objectOf.
  if (object == nullptr) return;
  // Saved now because the object is gone after removeSubtree.
  const Handle parent = object->parent;
  removeSubtree(handle, true);

  // Current figure and current axes move to the most recent ones left.
  auto& rootState = stateOf<RootState>(root());
  if (rootState.currentFigure && !findMutable(*rootState.currentFigure)) {
    rootState.currentFigure.reset();
    const auto& windows = root().children;
    // The current figure becomes the last figure child of root. addObject appends, so this is the
    // most recently added figure that is left.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (objectOf(*it).kind == ObjectKind::Figure) {
        rootState.currentFigure = *it;
        break;
      }
    }
    changed(root(), "CurrentFigure");
  }
  // This runs only when the removed object sat directly under a figure. Deleting a line under an
  // axes, or a whole figure, leaves this step out.
  if (Object* owner = findMutable(parent); owner && owner->kind == ObjectKind::Figure) {
    auto& figure = stateOf<FigureState>(*owner);
    if (figure.currentAxes && !findMutable(*figure.currentAxes)) {
      figure.currentAxes.reset();
      for (auto it = owner->children.rbegin(); it != owner->children.rend(); ++it) {
        if (objectOf(*it).kind == ObjectKind::Axes) {
          figure.currentAxes = *it;
          break;
        }
      }
      changed(*owner, "CurrentAxes");
    }
  }
}

void notify(ChangeKind kind, const Object& object, std::string_view aspect) {
  tellObservers(Change{kind, object.handle, object.parent, object.kind, std::string(aspect)});
}

void makeCurrentFigure(Handle figure) {
  auto& rootState = stateOf<RootState>(root());
  // Making the same figure current again neither settles nor notifies.
  if (rootState.currentFigure == figure) return;
  settlePending();
  rootState.currentFigure = figure;
  changed(root(), "CurrentFigure");
}

void makeCurrentAxes(Object& figure, Handle axes) {
  auto& state = stateOf<FigureState>(figure);
  if (state.currentAxes == axes) return;
  settlePending();
  state.currentAxes = axes;
  changed(figure, "CurrentAxes");
}

// The handle is the number itself, so figure 3 gets handle 3.0.
Handle newNumberedFigure(int64_t number) {
  const auto handle = static_cast<Handle>(number);
  FigureState state;
  state.number = number;
  state.colourMap = jetColourMap();
  Object& figure = addObject(handle, ObjectKind::Figure, kRootHandle, std::move(state));
  announce(figure);
  makeCurrentFigure(handle);
  store().selections.push_back(handle);
  return handle;
}

void settlePending() {
  // The list is taken out and then cleared, so the store's list is certainly empty before any grid
  // is refreshed.
  auto pending = std::move(store().pending);
  store().pending.clear();
  for (Handle handle : pending) {
    Object* object = findMutable(handle);
    if (object == nullptr) continue;
    // Any object here that is not an image is read as a surface.
    GridData& grid = object->kind == ObjectKind::Image ? stateOf<ImageState>(*object).grid
                                                       : stateOf<SurfaceState>(*object).grid;
    // The data is displayed for the current X and Y limits of the object's parent axes before
    // being let go.
    refreshDisplay(grid, axisLimits(object->parent, Axis::X), axisLimits(object->parent, Axis::Y));
    grid.pending = std::monostate();
  }
}

void clearAxes(Object& axes) {
  // A copy is needed because removeObject erases each child from axes.children. Unlike discard,
  // removeObject tells observers of each deletion.
  const std::vector<Handle> children = axes.children;
  for (Handle child : children) removeObject(child);
  auto& state = stateOf<AxesState>(axes);
  state.legend.clear();
  // Every axis goes back to automatic limits and a linear scale.
  for (AxisState* axis : {&state.x, &state.y, &state.z}) {
    axis->mode = LimitMode::Auto;
    axis->scale = Scale::Linear;
  }
  state.yDirection = YDirection::Normal;
  state.view = View{};
  state.colourMode = LimitMode::Auto;
  changed(axes, "Cleared");
}

}  // namespace detail

using detail::findMutable;
using detail::objectOf;
using detail::store;

std::string_view kindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Root:
      return "root";
    case ObjectKind::Figure:
      return "figure";
    case ObjectKind::Axes:
      return "axes";
    case ObjectKind::Line:
      return "line";
    case ObjectKind::Image:
      return "image";
    case ObjectKind::Surface:
      return "surface";
    case ObjectKind::Control:
      return "control";
    case ObjectKind::Dialog:
      return "dialog";
  }
  // Reached only for a value outside the listed kinds.
  return "object";
}

double LineState::xAt(int64_t i) const {
  // With no x values, point i has x = i + 1, so point 0 is at 1.
  return x.isEmpty() ? static_cast<double>(i + 1) : x.real()[static_cast<size_t>(i)];
}

const Object* findObject(Handle handle) { return findMutable(handle); }
bool isHandle(Handle handle) { return findMutable(handle) != nullptr; }
const Object& rootObject() { return detail::root(); }

// Climbs parents to the first figure or dialog, stopping at the root. It gives nullopt for an
// unknown handle or for an object with no window above it.
std::optional<Handle> windowOf(Handle handle) {
  const Object* object = findMutable(handle);
  while (object != nullptr && object->kind != ObjectKind::Root) {
    if (detail::isWindow(*object)) return object->handle;
    object = findMutable(object->parent);
  }
  return std::nullopt;
}

// Pre-order: each child comes before its own descendants. An unknown handle raises the graphics
// error.
std::vector<Handle> descendants(Handle handle) {
  std::vector<Handle> out;
  for (Handle child : objectOf(handle).children) {
    out.push_back(child);
    const std::vector<Handle> below = descendants(child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

int subscribe(Observer observer) {
  // Ids start at 1 and are never reused, so unsubscribing an old id cannot remove a newer
  // observer.
  const int id = ++store().observerCounter;
  store().observers.emplace_back(id, std::move(observer));
  return id;
}

void unsubscribe(int id) {
  auto& observers = store().observers;
  // An id that is not subscribed leaves the list unchanged.
  observers.erase(std::remove_if(observers.begin(), observers.end(),
                                 [id](const auto& entry) { return entry.first == id; }),
                  observers.end());
}

}  // namespace gfx
