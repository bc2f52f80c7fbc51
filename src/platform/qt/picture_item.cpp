/*
 * Draws an image between two item positions in plot coordinates, clipped to one axis rect. Each
 * draw reads both corners' pixel positions and paints the image into the rectangle they span. The
 * painter is mirrored when an axis runs against the screen, so the picture's first row stays at
 * the y of its first coordinate.
 */
#include "platform/qt/picture_item.h"

#include <utility>

namespace qtfront {

PictureItem::PictureItem(QCustomPlot* plot, QCPAxisRect* rect, QImage picture)
    : QCPAbstractItem(plot),
      first_(createPosition(QStringLiteral("first"))),
      last_(createPosition(QStringLiteral("last"))),
      picture_(std::move(picture)) {
  // Clipping to the axis rect keeps the picture inside its axes when it is zoomed or lies partly
  // outside.
  setClipAxisRect(rect);
  setClipToAxisRect(true);
  setSelectable(false);
  // Both corners are in the data coordinates of the rect's bottom and left axes.
  for (QCPItemPosition* corner : {first_, last_}) {
    corner->setType(QCPItemPosition::ptPlotCoords);
    corner->setAxisRect(rect);
    corner->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
  }
  first_->setCoords(0.5, 0.5);
  last_->setCoords(picture_.width() + 0.5, picture_.height() + 0.5);
}

// A negative result means a click never hits the picture.
double PictureItem::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

void PictureItem::draw(QCPPainter* painter) {
  const QPointF from = first_->pixelPosition(), to = last_->pixelPosition();
  // Row 1 at the top when y grows downward; mirrored when the axis grows upward.
  const bool mirrorX = from.x() > to.x(), mirrorY = from.y() > to.y();
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF target = QRectF(from, to).normalized();
  if (mirrorX || mirrorY) {
    // Scaling by -1 about the target's centre flips the picture in place, without moving it.
    painter->translate(target.center());
    painter->scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
    painter->translate(-target.center());
  }
  painter->drawImage(target, picture_);
  painter->restore();
}

}  // namespace qtfront
