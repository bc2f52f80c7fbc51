/*
 * Builds one Qt widget for a control, chosen by its style, and connects the widget's user signal
 * to `use` with the control's handle. update() copies the model onto that widget: texts and items,
 * value, alignment, colours, a font shrunk to fit, the enabled state, geometry and visibility.
 * Signals are blocked while update sets values, so model-driven changes are not reported back as
 * user input. The view owns the widget and deletes it on destruction; a QPointer lets update and
 * the destructor cope with a widget Qt has already destroyed.
 */
#include "platform/qt/control_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_colours.h"

namespace qtfront {
namespace {

// A control's "String": a text, or a list of texts (popup items, lines of a label).
QStringList textsOf(const rt::NumArray& string) {
  QStringList texts;
  if (string.isCell()) {
    for (const rt::NumArray& item : string.cells()) {
      // A non-text cell becomes an empty entry, so item positions still match popup indices.
      texts.push_back(item.isText() ? QString::fromStdString(item.toUtf8()) : QString());
    }
  } else if (string.isText()) {
    texts.push_back(QString::fromStdString(string.toUtf8()));
  }
  return texts;
}

Qt::Alignment alignmentOf(const std::string& alignment) {
  if (alignment == "left") return Qt::AlignLeft | Qt::AlignVCenter;
  if (alignment == "right") return Qt::AlignRight | Qt::AlignVCenter;
  // Any alignment other than "left" or "right" centres the text.
  return Qt::AlignHCenter | Qt::AlignVCenter;
}

// Pixel positions count from the top-left of the window (as the layout file gives them);
// normalized ones from the bottom-left.
QRect placeOf(const gfx::ControlState& state, QSize window) {
  const gfx::Box& b = state.position;
  // For example, a 400×300 window with box [0.1 0.2 0.5 0.1] gives x 40, y lround(0.7·300) = 210,
  // width 200 and height 30.
  if (state.units == "normalized") {
    const double w = window.width(), h = window.height();
    return QRect(static_cast<int>(std::lround(b[0] * w)),
                 static_cast<int>(std::lround((1.0 - b[1] - b[3]) * h)),
                 static_cast<int>(std::lround(b[2] * w)), static_cast<int>(std::lround(b[3] * h)));
  }
  // Any units other than "normalized" are taken as pixels and used as given.
  return QRect(static_cast<int>(std::lround(b[0])), static_cast<int>(std::lround(b[1])),
               static_cast<int>(std::lround(b[2])), static_cast<int>(std::lround(b[3])));
}

// The control's font at its size, made smaller (down to 6 points) while its text does not fit
// its box: a layout made for one system's fonts stays readable with another's.
QFont fittedFont(QFont font, double points, const std::function<bool(const QFontMetricsF&)>& fits) {
  // A size of 9 tries 9, 8.5, 8 and so on, and returns the first size that fits or the first at or
  // below 6 points. Sizes below 1 start at 1.
  for (double size = std::max(points, 1.0);; size -= 0.5) {
    font.setPointSizeF(size);
    if (size <= 6 || fits(QFontMetricsF(font))) return font;
  }
}

}  // namespace

ControlView::ControlView(const gfx::Object& control, QWidget* parent, ControlUse use)
    : style_(control.as<gfx::ControlState>().style) {
  const gfx::Handle handle = control.handle;
  switch (style_) {
    case gfx::ControlStyle::Edit: {
      auto* edit = new QLineEdit(parent);
      QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, handle, use] {
        use(handle, {edit->text().toStdString(), std::nullopt});
      });
      widget_ = edit;
      break;
    }
    case gfx::ControlStyle::Popup: {
      auto* popup = new QComboBox(parent);
      QObject::connect(popup, &QComboBox::activated, popup, [handle, use](int index) {
        // Qt's 0-based index becomes the 1-based Value, so the first item reports 1.
        use(handle, {std::nullopt, static_cast<double>(index + 1)});
      });
      widget_ = popup;
      break;
    }
    case gfx::ControlStyle::CheckBox: {
      auto* box = new QCheckBox(parent);
      QObject::connect(box, &QCheckBox::clicked, box, [handle, use](bool checked) {
        use(handle, {std::nullopt, checked ? 1.0 : 0.0});
      });
      widget_ = box;
      break;
    }
    case gfx::ControlStyle::PushButton: {
      auto* button = new QPushButton(parent);
      QObject::connect(button, &QPushButton::clicked, button, [handle, use] { use(handle, {}); });
      widget_ = button;
      break;
    }
    case gfx::ControlStyle::StaticText:
      widget_ = new QLabel(parent);
      break;
    case gfx::ControlStyle::Frame: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      widget_ = frame;
      break;
    }
  }
  widget_->setObjectName(QString::fromStdString(control.tag));
}

// data() is null if Qt already deleted the widget, for instance with its parent, and deleting null
// does nothing.
ControlView::~ControlView() { delete widget_.data(); }

void ControlView::update(const gfx::Object& control, QSize windowSize) {
  // If the widget has already been destroyed, there is nothing to update.
  if (!widget_) return;
  const auto& state = control.as<gfx::ControlState>();
  const QStringList texts = textsOf(state.string);
  switch (style_) {
    case gfx::ControlStyle::Edit: {
      auto* edit = static_cast<QLineEdit*>(widget_.data());
      const QString text = texts.join(QLatin1Char(' '));
      // The text is set only when it differs, so matching model text does not replace what the
      // user sees.
      if (edit->text() != text) edit->setText(text);
      edit->setAlignment(alignmentOf(state.alignment));
      break;
    }
    case gfx::ControlStyle::Popup: {
      auto* popup = static_cast<QComboBox*>(widget_.data());
      const QSignalBlocker quiet(popup);
      QStringList shown;
      for (int i = 0; i < popup->count(); ++i) shown.push_back(popup->itemText(i));
      // The items are rebuilt only when the list changed, which keeps the existing items
      // otherwise.
      if (shown != texts) {
        popup->clear();
        popup->addItems(texts);
      }
      const int index = static_cast<int>(std::lround(state.value)) - 1;
      // A Value outside 1..count, such as 0, shows no selection (-1).
      popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : -1);
      break;
    }
    case gfx::ControlStyle::CheckBox: {
      auto* box = static_cast<QCheckBox*>(widget_.data());
      box->setText(texts.join(QLatin1Char(' ')));
      const QSignalBlocker quiet(box);
      // Only a Value of exactly 1 checks the box; any other value leaves it unchecked.
      box->setChecked(state.value == 1);
      break;
    }
    case gfx::ControlStyle::PushButton:
      static_cast<QPushButton*>(widget_.data())->setText(texts.join(QLatin1Char(' ')));
      break;
    case gfx::ControlStyle::StaticText: {
      auto* label = static_cast<QLabel*>(widget_.data());
      label->setText(texts.join(QLatin1Char('\n')));
      // Text starts at the top of its box, the way layouts place labels above their boxes.
      label->setAlignment((alignmentOf(state.alignment) & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
      break;
    }
    case gfx::ControlStyle::Frame:
      break;
  }

  QPalette palette = widget_->palette();
  const QColor background = toQColor(state.background), foreground = toQColor(state.foreground);
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
    palette.setColor(role, background);
  }
  if (style_ == gfx::ControlStyle::Edit || style_ == gfx::ControlStyle::Popup) {
    // Base fills the text area, which only edits and popups have.
    palette.setColor(QPalette::Base, background);
  }
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, foreground);
  }
  widget_->setPalette(palette);
  // Only these three styles fill their own background with the palette colour.
  widget_->setAutoFillBackground(style_ == gfx::ControlStyle::StaticText ||
                                 style_ == gfx::ControlStyle::Frame ||
                                 style_ == gfx::ControlStyle::CheckBox);
  const QRect place = placeOf(state, windowSize);
  const QString text = texts.join(QLatin1Char('\n'));
  const auto fits = [&](const QFontMetricsF& metrics) {
    switch (style_) {
      case gfx::ControlStyle::StaticText: {
        // Wrapped into as many lines as the box has room for.
        const bool wrap = place.height() >= 2 * metrics.height();
        static_cast<QLabel*>(widget_.data())->setWordWrap(wrap);
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, place.width(), 1e6),
                                                   wrap ? Qt::TextWordWrap : 0, text);
        // Two pixels of height slack let the text count as fitting when it overruns its box only
        // slightly.
        return needed.width() <= place.width() && needed.height() <= place.height() + 2;
      }
      case gfx::ControlStyle::CheckBox:  // the box itself takes about 24 pixels
        return metrics.horizontalAdvance(text) + 24 <= place.width() &&
               metrics.height() <= place.height();
      case gfx::ControlStyle::PushButton:
        return metrics.horizontalAdvance(text) + 8 <= place.width() &&
               metrics.height() + 4 <= place.height();
      case gfx::ControlStyle::Edit:
      case gfx::ControlStyle::Popup:
        return metrics.height() + 6 <= place.height();
      case gfx::ControlStyle::Frame:
        break;
    }
    // A frame has no text, so it always fits and keeps the requested size.
    return true;
  };
  // Each update starts again from the model's font size, so the font can grow back when the box
  // grows.
  widget_->setFont(fittedFont(widget_->font(), state.fontSize, fits));
  widget_->setEnabled(state.enabled);
  widget_->setGeometry(place);
  widget_->setVisible(control.visible);
}

}  // namespace qtfront
