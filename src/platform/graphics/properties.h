// Property read and write by name, per kind of object. Names match without regard to letter case;
// an unknown name, a read-only property or a value the property cannot take is refused with a
// graphics error that names the property, the kind of object and what it takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/model.h"
#include "platform/runtime/num_array.h"

namespace gfx::detail {

void writeProperty(Object& object, std::string_view name, const rt::NumArray& value);
rt::NumArray readProperty(const Object& object, std::string_view name);
std::vector<std::string> propertyNamesOf(const Object& object);

// The text of a title, label, legend entry or dialog line: a text, a row of texts (joined as
// lines) or the empty value. `what` names it in the error for anything else.
std::string labelText(const rt::NumArray& value, std::string_view what);

bool sameWord(std::string_view a, std::string_view b);  // equal, ignoring letter case

}  // namespace gfx::detail
