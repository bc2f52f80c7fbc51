/*
 * Builds and updates the top-level Qt window of one figure: the frame from syncFrame, its screen
 * place from placeAt, controls as ControlView widgets above a PlotCanvas that fills the window.
 * modelSize_ is the size the model's contents are laid out for. syncPlot and syncControls fall
 * back to the current size only while placeAt has not set it, so placing first lays contents out
 * for the given place. applySizeLimits, used by syncFrame, placeAt and render, pins the size of
 * fixed windows and lifts limits otherwise.
 */
#include "platform/qt/figure_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/native_background.h"
#include "platform/qt/plot_canvas.h"
#include "platform/qt/qt_colours.h"

namespace qtfront {
namespace {

// Unnumbered windows show their name alone. Numbered ones show "Figure N", then the first
// non-empty axes title among the children, or else the name, cut at its first line break. Example:
// number 3 with an axes title "Speed\nkm/h" gives "Figure 3: Speed".
QString titleOf(const gfx::Object& figure) {
  const auto& state = figure.as<gfx::FigureState>();
  if (!state.number) return QString::fromStdString(state.name);
  QString title = QStringLiteral("Figure %1").arg(*state.number);
  std::string text = state.name;
  for (gfx::Handle child : figure.children) {
    const gfx::Object* axes = gfx::findObject(child);
    if (axes != nullptr && axes->kind == gfx::ObjectKind::Axes &&
        !axes->as<gfx::AxesState>().title.empty()) {
      text = axes->as<gfx::AxesState>().title;
      break;
    }
  }
  // With no line break, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  if (!text.empty()) title += QStringLiteral(": ") + QString::fromStdString(text);
  return title;
}

// A window of fixed size has no maximize button (its size stays as the model gave it).
constexpr Qt::WindowFlags kFixedSizeFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

// Normalized units are fractions of the primary screen's available size, truncated. Example: {0.5,
// 0, 0.25, 0.5} on 1920x1080 gives x 960, y 0, 480x540. Other units are rounded pixels, with width
// and height at least 1.
QRect positionOnScreen(const gfx::FigureState& state) {
  const gfx::Box& b = state.position;
  if (state.units == "normalized") {
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    return QRect(static_cast<int>(b[0] * screen.width()), static_cast<int>(b[1] * screen.height()),
                 static_cast<int>(b[2] * screen.width()), static_cast<int>(b[3] * screen.height()));
  }
  return QRect(static_cast<int>(std::lround(b[0])), static_cast<int>(std::lround(b[1])),
               std::max(1, static_cast<int>(std::lround(b[2]))),
               std::max(1, static_cast<int>(std::lround(b[3]))));
}

FigureWindow::FigureWindow(const gfx::Object& figure, ControlUse use, std::function<void()> closing)
    : QWidget(nullptr),
      handle_(figure.handle),
      layout_(!figure.as<gfx::FigureState>().number.has_value()),
      use_(std::move(use)),
      closing_(std::move(closing)),
      canvas_(new PlotCanvas(this)) {
  setAttribute(Qt::WA_DeleteOnClose, false);  // the front end deletes it with the model object
  setProperty("handle", handle_);
  // The canvas stays below every control widget.
  canvas_->lower();
}

FigureWindow::~FigureWindow() { controls_.clear(); }

void FigureWindow::syncFrame(const gfx::Object& figure) {
  const auto& state = figure.as<gfx::FigureState>();
  setWindowTitle(titleOf(figure));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, toQColor(state.colour));
  setPalette(palette);
  setAutoFillBackground(true);
  setNativeBackground(*this, palette.color(QPalette::Window));
  // The flags change only when resizability changes, because setWindowFlags hides the window.
  if (fixedSize_ != !state.resizable) {
    fixedSize_ = !state.resizable;
    // Changing the flags of a window on screen hides it; the front end shows it again.
    setWindowFlags(fixedSize_ ? kFixedSizeFlags : Qt::WindowFlags(Qt::Window));
    // Before any placeAt, modelSize_ is empty and the current size is pinned instead.
    applySizeLimits(modelSize_.isEmpty() ? size() : modelSize_);
  }
}

void FigureWindow::placeAt(const QRect& where) {
  placeGiven_ = where;
  modelSize_ = where.size();
  applySizeLimits(where.size());
  setGeometry(where);
}

void FigureWindow::applySizeLimits(QSize size) {
  if (fixedSize_) {
    setFixedSize(size);
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void FigureWindow::syncPlot(const gfx::Object& figure) {
  if (modelSize_.isEmpty()) modelSize_ = size();
  canvas_->rebuild(figure, modelSize_);
  canvas_->setVisible(canvas_->hasAxes());
}

void FigureWindow::syncControls(const gfx::Object& figure) {
  if (modelSize_.isEmpty()) modelSize_ = size();
  std::vector<gfx::Handle> present;
  for (gfx::Handle child : figure.children) {
    const gfx::Object* control = gfx::findObject(child);
    if (control == nullptr || control->kind != gfx::ObjectKind::Control) continue;
    present.push_back(child);
    // A new handle inserts an empty pointer here, which the next line fills.
    auto& view = controls_[child];
    if (!view) view = std::make_unique<ControlView>(*control, this, use_);
    view->update(*control, modelSize_);
    // Raising in the order of the children leaves later controls above earlier ones.
    view->widget()->raise();
  }
  // Frames only group controls: they lie under every other control, above the plot area.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const gfx::Object* control = gfx::findObject(it->first);
    if (control != nullptr && control->as<gfx::ControlState>().style == gfx::ControlStyle::Frame) {
      it->second->widget()->lower();
    }
  }
  canvas_->lower();
  // Drops views whose handle is no longer a control child of the figure.
  for (auto it = controls_.begin(); it != controls_.end();) {
    if (std::find(present.begin(), present.end(), it->first) == present.end()) {
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
}

QImage FigureWindow::render(int width, int height) {
  const QSize before = size();
  // Limits are lifted or re-pinned so a fixed-size window can take the render size, then restored
  // with the old size.
  applySizeLimits(QSize(width, height));
  resize(width, height);
  const QImage image = grab().toImage();
  applySizeLimits(before);
  resize(before);
  return image;
}

void FigureWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // The window is only hidden, not deleted; closing_ lets the front end remove the model object.
  if (closing_) closing_();
}

void FigureWindow::showEvent(QShowEvent* event) {
  // The native window exists now and is not mapped yet.
  setNativeBackground(*this, palette().color(QPalette::Window));
  QWidget::showEvent(event);
}

void FigureWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The canvas always covers the whole inner area.
  canvas_->setGeometry(rect());
}

}  // namespace qtfront
