// A 3-D axes drawn by hand into a plot's layout: the back planes of its box with grid lines, the
// wire frames of its surfaces (decimated, drawn far to near with white faces so nearer parts hide
// farther ones, each edge coloured by height within the colour limits), ticks and labels.
#pragma once

#include <qcustomplot.h>

#include <QString>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

class MeshView : public QCPLayoutElement {
 public:
  // Copies what it draws from the axes `axes` of the model: the shown ranges, view, colour
  // limits, labels and a decimated copy of each surface's display grid.
  MeshView(QCustomPlot* plot, const gfx::Object& axes, const std::vector<gfx::Rgb>& colourMap);

 protected:
  void draw(QCPPainter* painter) override;

 private:
  struct Wire {
    int64_t rows = 0, cols = 0;
    std::vector<double> x, y, z;  // x per column, y per row, z column-major
  };

  gfx::View view_;
  gfx::Range x_, y_, z_, colours_;
  std::vector<gfx::Rgb> map_;
  QString xLabel_, yLabel_, zLabel_;
  double fontSize_ = 10;
  bool boxVisible_ = true;
  std::vector<Wire> wires_;
};

}  // namespace qtfront
