// The `handles` record of a layout window: one field per tagged object, kept on the window.
//
// Handlers receive the stored record as their third input; a handler that changes its copy and
// wants the change kept stores the whole record back, which replaces the stored one.
#pragma once

#include <string_view>

#include "platform/graphics/model.h"
#include "platform/runtime/num_array.h"

namespace fw {

// Whether a tag can name a field: a letter, then letters, digits and underscores, at most 63
// characters in all.
bool isValidFieldName(std::string_view name);

// The record of `window`: the window itself and every object in it (depth first, in creation
// order) whose tag is a valid field name, the field named after the tag and holding the object's
// handle. Objects that share a tag share its field as a row of handles, in the order found.
rt::NumArray buildHandles(gfx::Handle window);

// Stores `record` on the window that holds `object`, replacing the stored one, and gives back the
// empty value (the panel echoes it as an empty "ans").
rt::NumArray storeHandles(gfx::Handle object, const rt::NumArray& record);
// The record stored on the window that holds `object`; the empty value when none is stored.
rt::NumArray fetchHandles(gfx::Handle object);

}  // namespace fw
