// The top-level window of a figure or of a layout window (the main window): its axes on a plot
// canvas, its controls as widgets at their places on top.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/graphics/model.h"
#include "platform/qt/control_view.h"

namespace qtfront {

class PlotCanvas;

class FigureWindow : public QWidget {
  Q_OBJECT

 public:
  // `use` receives what the user does to the controls; `closing` is called when the user closes
  // the window (the front end then deletes its object from the model).
  FigureWindow(const gfx::Object& figure, ControlUse use, std::function<void()> closing);
  ~FigureWindow() override;

  gfx::Handle handle() const { return handle_; }
  // Windows of a layout (the main window) have no number.
  bool isLayoutWindow() const { return layout_; }

  // Title, colour, and whether the user may resize and maximize it.
  void syncFrame(const gfx::Object& figure);
  // Puts the window's inner area at `where` (pixels on the screen, from the top-left); the
  // model's controls and axes are laid out for that size.
  void placeAt(const QRect& where);
  // The place last given by placeAt (none before the first); where the user moved the window
  // since does not count.
  const std::optional<QRect>& placeGiven() const { return placeGiven_; }
  void syncPlot(const gfx::Object& figure);
  void syncControls(const gfx::Object& figure);
  // Shown or hidden as the model says.
  void syncVisibility(const gfx::Object& figure) { setVisible(figure.visible); }

  // The window drawn at the given size (its size on screen stays).
  QImage render(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A window of fixed size keeps the size the model gave it.
  void applySizeLimits(QSize size);

  gfx::Handle handle_;
  bool layout_;
  ControlUse use_;
  std::function<void()> closing_;
  PlotCanvas* canvas_;
  std::map<gfx::Handle, std::unique_ptr<ControlView>> controls_;
  QSize modelSize_;
  std::optional<QRect> placeGiven_;
  bool fixedSize_ = false;
};

// The place the figure's "Position" gives its window's inner area: pixels from the top-left of
// the screen, or parts of the screen's available area in normalized units.
QRect positionOnScreen(const gfx::FigureState& figure);

}  // namespace qtfront
