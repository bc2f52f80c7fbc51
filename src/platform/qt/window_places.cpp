#include "platform/qt/window_places.h"

namespace qtfront {

CascadePlace cascadePlace(const CascadeRoom& room, QSize size) {
  // Inner areas must leave room for the frame around them.
  const QRect inner = room.available.marginsRemoved(room.frame);
  const QSize fitted = size.boundedTo(inner.size()).expandedTo(QSize(1, 1));
  const auto fits = [&](QPoint corner) { return inner.contains(QRect(corner, fitted)); };

  if (room.last) {
    const QPoint down = *room.last + QPoint(kCascadeStep, kCascadeStep);
    const QPoint diagonal = room.diagonalStart.value_or(*room.last);
    if (fits(down)) return {QRect(down, fitted), diagonal};
    const QPoint next = diagonal + QPoint(kCascadeStep, 0);
    if (fits(next)) return {QRect(next, fitted), next};
  }
  QPoint start = inner.topLeft();
  if (room.panel) {
    const QPoint beside(room.panel->right() + 1 + room.frame.right() + room.frame.left(),
                        inner.top());
    if (fits(beside)) start = beside;
  }
  return {QRect(start, fitted), start};
}

}  // namespace qtfront
