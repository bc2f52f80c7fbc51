/*
 * Builds, stores and fetches a window's `handles` record. buildHandles walks the window and its
 * descendants and groups handles by valid tag into fields in first-seen order. A tag held once
 * gives a scalar field and one held several times gives a row. storeHandles and fetchHandles keep
 * the record in the window's application data under one key, reaching the window from any object
 * inside it.
 */
#include "platform/framework/handles_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"

namespace fw {
namespace {

constexpr std::string_view kRecordKey = "handles";
constexpr size_t kLongestFieldName = 63;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Any object in a window leads to that window; a handle with no window raises a Graphics error
// instead of storing or fetching nothing.
gfx::Handle windowHolding(gfx::Handle object) {
  const auto window = gfx::windowOf(object);
  if (!window) {
    throw rt::Error("The graphics handle " + rt::numberToText(object) +
                        " names no object, so it has no window to keep a record on.",
                    rt::ErrorKind::Graphics);
  }
  return *window;
}

}  // namespace

bool isValidFieldName(std::string_view name) {
  // Example: "btn_1" passes; "1btn", "_x", "" and a 64-character name fail.
  if (name.empty() || name.size() > kLongestFieldName || !isLetter(name.front())) return false;
  for (char c : name) {
    if (!isLetter(c) && !isDigit(c) && c != '_') return false;
  }
  return true;
}

rt::NumArray buildHandles(gfx::Handle window) {
  std::vector<gfx::Handle> objects{window};
  for (gfx::Handle h : gfx::descendants(window)) objects.push_back(h);

  // Field order is the order in which each tag is first found.
  std::vector<std::pair<std::string, std::vector<double>>> fields;
  // The window comes first, so its own tag, when valid, starts the first field.
  for (gfx::Handle h : objects) {
    const gfx::Object* object = gfx::findObject(h);
    // Handles whose object cannot be found, and objects with an empty or invalid tag, get no
    // field.
    if (object == nullptr || !isValidFieldName(object->tag)) continue;
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const auto& field) { return field.first == object->tag; });
    if (it == fields.end()) {
      fields.push_back({object->tag, {h}});
    } else {
      it->second.push_back(h);
    }
  }
  rt::NumArray record = rt::NumArray::record();
  for (auto& [tag, list] : fields) {
    record.setField(tag, list.size() == 1 ? rt::NumArray::scalar(list.front())
                                          : rt::NumArray::row(std::move(list)));
  }
  return record;
}

rt::NumArray storeHandles(gfx::Handle object, const rt::NumArray& record) {
  record.require();
  gfx::setApplicationData(windowHolding(object), kRecordKey, record);
  return rt::NumArray();
}

rt::NumArray fetchHandles(gfx::Handle object) {
  return gfx::applicationData(windowHolding(object), kRecordKey);
}

}  // namespace fw
