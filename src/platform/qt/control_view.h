// The Qt widget of a control of a layout window (edit, popup, check box, push button, static
// text, frame), kept in step with the model and reporting what the user does to it.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/model.h"

namespace qtfront {

// What a user did to a control: typed a new "String" into an edit, chose a "Value" in a popup
// or check box, or clicked (neither).
struct ControlInput {
  std::optional<std::string> text;
  std::optional<double> value;
};
using ControlUse = std::function<void(gfx::Handle control, const ControlInput& input)>;

class ControlView {
 public:
  ControlView(const gfx::Object& control, QWidget* parent, ControlUse use);
  ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  // Text, items, value, colours, font, enabled state, visibility and place from the model.
  // `windowSize` places controls positioned in normalized units.
  void update(const gfx::Object& control, QSize windowSize);
  QWidget* widget() const { return widget_; }

 private:
  gfx::ControlStyle style_;
  QPointer<QWidget> widget_;
};

}  // namespace qtfront
