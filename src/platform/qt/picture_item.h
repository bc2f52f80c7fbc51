// A true-colour picture drawn in an axes between two corners in plot coordinates. Drawn straight
// from the picture into the visible part of the axes, so a zoomed or badly placed picture never
// makes a scaled copy larger than the screen.
#pragma once

#include <qcustomplot.h>

#include <QImage>

namespace qtfront {

class PictureItem : public QCPAbstractItem {
 public:
  // Covers x and y from 0.5 to size + 0.5: pixel (1, 1) is centred at (1, 1).
  PictureItem(QCustomPlot* plot, QCPAxisRect* rect, QImage picture);

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;

 protected:
  void draw(QCPPainter* painter) override;

 private:
  QCPItemPosition* const first_;
  QCPItemPosition* const last_;
  QImage picture_;
};

}  // namespace qtfront
