/*
 * Reads a JSON layout file into a Layout and builds its window and objects. readLayoutFile finds
 * the file, reads it whole and hands the text to parseLayout. parseLayout checks the format
 * marker, the version and the top-level keys, then readWindow and readObject map each key to a
 * graphics property through the key tables. Faults found while parsing are thrown as the local
 * Invalid and turned at the top into one rt::Error of kind File, with the object's number and tag
 * put in front when an object is at fault. createLayoutWindow gives the window that
 * addLayoutObjects then fills in file order, passing each creation function to a callback.
 */
#include "platform/framework/layout_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/runtime/error.h"
#include "platform/runtime/file_names.h"
#include "platform/runtime/program_files.h"

namespace fw {
namespace {

using json = nlohmann::json;

constexpr std::string_view kFormat = "tavrin2 layout";
constexpr int kVersion = 1;

// Carries a message without the file name, so the nested readers need not know it; parseLayout
// adds the name once through refuseFile.
struct Invalid {
  std::string what;
};

[[noreturn]] void invalid(std::string what) { throw Invalid{std::move(what)}; }

[[noreturn]] void refuseFile(std::string_view file, const std::string& what) {
  throw rt::Error("The layout file \"" + std::string(file) + "\" is not valid: " + what,
                  rt::ErrorKind::File);
}

// Keys of the file and the graphics property each one sets.
struct KeyProperty {
  std::string_view key;
  std::string_view property;
};

// Only keys listed here, or the three options handled in readWindow, are allowed; any other key is
// refused.
constexpr KeyProperty kWindowKeys[] = {
    {"tag", "Tag"},     {"name", "Name"},   {"position", "Position"},
    {"color", "Color"}, {"units", "Units"},
};

constexpr KeyProperty kObjectKeys[] = {
    {"tag", "Tag"},
    {"position", "Position"},
    {"string", "String"},
    {"value", "Value"},
    {"visible", "Visible"},
    {"horizontalAlignment", "HorizontalAlignment"},
    {"backgroundColor", "BackgroundColor"},
    {"foregroundColor", "ForegroundColor"},
    {"enable", "Enable"},
    {"fontSize", "FontSize"},
    {"units", "Units"},
    {"callback", "Callback"},
};

// Layout styles and the graphics model's names for them.
struct StyleName {
  std::string_view layout;
  std::string_view model;
};
// Two layout names, "popupmenu" and "popup", map to the same model style.
constexpr StyleName kStyles[] = {
    {"edit", "edit"},
    {"popupmenu", "popup"},
    {"popup", "popup"},
    {"checkbox", "checkbox"},
    {"pushbutton", "pushbutton"},
    {"text", "text"},
    {"frame", "frame"},
    {"axes", "axes"},
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A JSON value as a property value: a text, a number, a row of numbers or a list of texts.
rt::NumArray propertyValue(const json& value, std::string_view key) {
  if (value.is_string()) return rt::NumArray::text(value.get<std::string>());
  if (value.is_number()) return rt::NumArray::scalar(value.get<double>());
  // An array is tried first as numbers, then as texts: [1,2] gives a row, ["a","b"] a cell row,
  // and [] an empty cell row, because the number test requires elements and the text test holds
  // for none. [1,"a"] falls through to the error.
  if (value.is_array()) {
    if (!value.empty() &&
        std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); })) {
      std::vector<double> numbers;
      for (const json& v : value) numbers.push_back(v.get<double>());
      return rt::NumArray::row(std::move(numbers));
    }
    if (std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); })) {
      std::vector<rt::NumArray> texts;
      for (const json& v : value) texts.push_back(rt::NumArray::text(v.get<std::string>()));
      return rt::NumArray::cellRow(std::move(texts));
    }
  }
  invalid(inQuotes(key) + " must be a text, a number, a list of numbers or a list of texts");
}

bool option(const json& value, std::string_view key) {
  if (!value.is_boolean()) invalid(inQuotes(key) + " must be true or false");
  return value.get<bool>();
}

template <size_t N>
const KeyProperty* findKey(const KeyProperty (&keys)[N], std::string_view key) {
  for (const KeyProperty& k : keys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

void readWindow(const json& window, Layout& layout) {
  if (!window.is_object()) invalid("\"window\" must be an object");
  for (const auto& [key, value] : window.items()) {
    if (key == "singleInstance") {
      layout.singleInstance = option(value, key);
    } else if (key == "useSystemBackground") {
      layout.useSystemBackground = option(value, key);
    } else if (key == "resize") {
      layout.resize = option(value, key);
    } else if (const KeyProperty* k = findKey(kWindowKeys, key)) {
      layout.windowProperties.emplace_back(std::string(k->property), propertyValue(value, key));
    } else {
      invalid("the window has an unknown key " + inQuotes(key));
    }
  }
}

LayoutObject readObject(const json& object) {
  if (!object.is_object()) invalid("it is not an object");
  LayoutObject out;
  const auto style = object.find("style");
  if (style == object.end() || !style->is_string()) invalid("it has no \"style\"");
  // The loop does not stop at a match; the layout names are distinct, so at most one sets the
  // style.
  for (const StyleName& s : kStyles) {
    if (s.layout == style->get<std::string>()) out.style = s.model;
  }
  if (out.style.empty())
    invalid("its style " + inQuotes(style->get<std::string>()) + " is unknown");
  for (const auto& [key, value] : object.items()) {
    if (key == "style") continue;
    if (key == "createFcn") {
      if (!value.is_string()) invalid("\"createFcn\" must be a text");
      out.createFcn = value.get<std::string>();
    } else if (const KeyProperty* k = findKey(kObjectKeys, key)) {
      // The tag is kept apart as well as set as a property, so later errors can name the object by
      // it.
      if (key == "tag") {
        if (!value.is_string()) invalid("\"tag\" must be a text");
        out.tag = value.get<std::string>();
      }
      out.properties.emplace_back(std::string(k->property), propertyValue(value, key));
    } else {
      invalid("it has an unknown key " + inQuotes(key));
    }
  }
  return out;
}

std::string objectName(size_t index, std::string_view tag) {
  return "object " + std::to_string(index + 1) + (tag.empty() ? "" : " (" + inQuotes(tag) + ")");
}

}  // namespace

Layout parseLayout(std::string_view text, std::string_view fileName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& error) {
    refuseFile(fileName, std::string("it is not JSON (") + error.what() + ").");
  }
  Layout layout;
  layout.file = fileName;
  try {
    if (!root.is_object()) invalid("it must hold one JSON object");
    // value() with a null default makes a missing key compare unequal, so a missing format or
    // version is refused like a wrong one.
    if (root.value("format", json()) != kFormat) {
      invalid("its \"format\" must be " + inQuotes(kFormat));
    }
    if (root.value("version", json()) != kVersion) {
      invalid("its \"version\" must be " + std::to_string(kVersion));
    }
    for (const auto& [key, value] : root.items()) {
      if (key != "format" && key != "version" && key != "window" && key != "objects") {
        invalid("it has an unknown key " + inQuotes(key));
      }
    }
    if (!root.contains("window")) invalid("it has no \"window\"");
    readWindow(root["window"], layout);
    // A missing "objects" is taken as an empty list.
    const json& objects = root.value("objects", json::array());
    if (!objects.is_array()) invalid("\"objects\" must be a list");
    for (size_t i = 0; i < objects.size(); ++i) {
      try {
        layout.objects.push_back(readObject(objects[i]));
      } catch (const Invalid& error) {
        std::string tag;
        // The tag is read again from the raw JSON, since readObject's result is lost when it
        // throws.
        if (objects[i].is_object() && objects[i].value("tag", json()).is_string()) {
          tag = objects[i]["tag"].get<std::string>();
        }
        invalid(objectName(i, tag) + ": " + error.what);
      }
    }
  } catch (const Invalid& error) {
    refuseFile(fileName, error.what + ".");
  }
  return layout;
}

Layout readLayoutFile(std::string_view fileName) {
  const std::filesystem::path path = rt::hostPath(rt::findProgramFile(fileName));
  std::ifstream in(path, std::ios::binary);
  // When the file does not exist, the message names the current folder and, if one is set, the
  // program's data folder.
  if (!in) {
    std::error_code ignored;
    const std::string where =
        std::filesystem::exists(path, ignored)
            ? "it cannot be read."
            : "it is not in the folder " + inQuotes(rt::currentFolder()) +
                  (rt::programDataFolder().empty()
                       ? std::string(".")
                       : " nor in the program's data folder " +
                             inQuotes(rt::programDataFolder().string()) + ".");
    throw rt::Error("Cannot open the layout file \"" + path.string() + "\": " + where,
                    rt::ErrorKind::File);
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseLayout(text.str(), fileName);
}

gfx::Handle createLayoutWindow(const Layout& layout) {
  gfx::PropertyList properties = layout.windowProperties;
  // The window is created hidden, with Resize off unless the layout's resize option is true.
  if (!layout.resize) properties.emplace_back("Resize", rt::NumArray::text("off"));
  properties.emplace_back("Visible", rt::NumArray::text("off"));
  try {
    return gfx::createWindow(properties);
  } catch (const rt::Error& error) {
    // Model errors about window properties are reworded as a fault of the layout file.
    refuseFile(layout.file, "the window: " + error.message());
  }
}

void addLayoutObjects(
    gfx::Handle window, const Layout& layout,
    const std::function<void(gfx::Handle object, const std::string& createFcn)>& created) {
  for (size_t i = 0; i < layout.objects.size(); ++i) {
    const LayoutObject& object = layout.objects[i];
    gfx::Handle handle = 0;
    try {
      handle = object.style == "axes" ? gfx::createAxes(window, object.properties)
                                      : gfx::createControl(window, object.style, object.properties);
    } catch (const rt::Error& error) {
      // The partly built window is deleted before the error, so a bad object leaves no window
      // behind.
      gfx::deleteObject(window);
      refuseFile(layout.file, objectName(i, object.tag) + ": " + error.message());
    }
    // Each creation function runs right after its object is made, so it sees the objects before it
    // and itself, but none after.
    if (!object.createFcn.empty()) created(handle, object.createFcn);
  }
}

}  // namespace fw
