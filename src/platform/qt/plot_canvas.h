// The plot area of a window: every axes of the window drawn with QCustomPlot. Tiles and placed
// axes sit where the model puts them; 2-D axes are axis rects with their curves, images, pictures
// and legend; 3-D axes are mesh views.
//
// Level of detail: long curves and large images are handed to the plot at screen resolution
// only. After each layout (a resize, a zoom) the views bring their reduced data up to the new
// size and ranges before anything is drawn, so a repaint never walks the full data.
#pragma once

#include <qcustomplot.h>

#include <memory>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

class AxesView;

class PlotCanvas : public QCustomPlot {
  Q_OBJECT

 public:
  explicit PlotCanvas(QWidget* parent);
  ~PlotCanvas() override;

  // Draws the axes of `window` afresh. `windowSize` is the window's size in pixels, for axes
  // placed in pixels.
  void rebuild(const gfx::Object& window, QSize windowSize);
  bool hasAxes() const { return hasAxes_; }

 private:
  void refreshDetail();
  void restoreRanges();

  std::vector<std::unique_ptr<AxesView>> views_;
  std::vector<QCPMarginGroup*> marginGroups_;
  bool hasAxes_ = false;
};

}  // namespace qtfront
