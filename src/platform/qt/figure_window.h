// The top-level window of a figure or of a layout window (the main window): its axes on a plot
// canvas, its controls as widgets at their places on top.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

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

  // Title and colour; the place and size too when `place` is set.
  void syncFrame(const gfx::Object& figure, bool place);
  void syncPlot(const gfx::Object& figure);
  void syncControls(const gfx::Object& figure);
  // Shown or hidden as the model says.
  void syncVisibility(const gfx::Object& figure) { setVisible(figure.visible); }

  // The window drawn at the given size (its size on screen stays).
  QImage render(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  gfx::Handle handle_;
  bool layout_;
  ControlUse use_;
  std::function<void()> closing_;
  PlotCanvas* canvas_;
  std::map<gfx::Handle, std::unique_ptr<ControlView>> controls_;
  QSize modelSize_;
};

}  // namespace qtfront
