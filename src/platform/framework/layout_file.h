// The layout file of a main window: our own JSON, read with nlohmann-json.
//
//   {"format": "tavrin2 layout", "version": 1,
//    "window": {"tag", "name", "position" [left, top, width, height] (pixels from the top left),
//               "color", "units", and the options "singleInstance", "useSystemBackground",
//               "resize" (true or false)},
//    "objects": [{"style": "edit" | "popupmenu" | "checkbox" | "pushbutton" | "text" | "frame" |
//                          "axes",
//                 "tag", "position", "string" (a text, or the items of a popup), "value",
//                 "visible" ("on" or "off"), "horizontalAlignment", "backgroundColor",
//                 "foregroundColor", "enable", "fontSize", "units",
//                 "callback" (the handler its events run), "createFcn" (the handler run once
//                 when it is made)}, ...]}
//
// Objects are made in file order. A file that is missing, is not JSON, or holds something the
// layout cannot have is refused with an rt::Error that names the file and the object.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"

namespace fw {

struct LayoutObject {
  std::string style;  // a control style of the graphics model, or "axes"
  std::string tag;
  gfx::PropertyList properties;
  std::string createFcn;  // empty: none
};

struct Layout {
  std::string file;  // as named when read, for messages
  gfx::PropertyList windowProperties;
  bool singleInstance = false;
  bool useSystemBackground = false;
  bool resize = true;
  std::vector<LayoutObject> objects;
};

Layout readLayoutFile(std::string_view fileName);
// The same from the file's text; `fileName` names it in messages.
Layout parseLayout(std::string_view text, std::string_view fileName);

// The layout's window, hidden and current, without its objects.
gfx::Handle createLayoutWindow(const Layout& layout);
// Makes the layout's objects in `window`, in file order, calling `created` with each object that
// has a creation handler right after it is made. A property the graphics model refuses deletes
// the window and raises the error naming the file; an error of `created` passes unchanged.
void addLayoutObjects(
    gfx::Handle window, const Layout& layout,
    const std::function<void(gfx::Handle object, const std::string& createFcn)>& created);

}  // namespace fw
