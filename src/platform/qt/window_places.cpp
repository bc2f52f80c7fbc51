#include "platform/qt/window_places.h"

#include <algorithm>

namespace qtfront {
namespace {

constexpr QPoint kDiagonalStep(kCascadeStep, kCascadeStep);

bool coversATitle(const QRect& outer, const std::vector<QRect>& windows, const QMargins& frame) {
  return std::any_of(windows.begin(), windows.end(), [&](const QRect& window) {
    return outer.intersects(titleBand(window, frame));
  });
}

}  // namespace

QRect titleBand(const QRect& window, const QMargins& frame) {
  const QRect outer = window.marginsAdded(frame);
  return QRect(outer.left(), outer.top(), outer.width(), kCascadeStep);
}

CascadePlace cascadePlace(const CascadeRoom& room, QSize size) {
  // Inner areas must leave room for the frame around them.
  const QRect inner = room.available.marginsRemoved(room.frame);
  const QSize fitted = size.boundedTo(inner.size()).expandedTo(QSize(1, 1));
  const std::optional<QRect> panel =
      room.panel ? std::optional(room.panel->marginsAdded(room.frame)) : std::nullopt;
  // The window at `corner` inside the room, cut in height to the room down to half its height.
  const auto cutToRoom = [&](QPoint corner) -> std::optional<QRect> {
    const int height = std::min(fitted.height(), inner.bottom() - corner.y() + 1);
    const QRect place(corner, QSize(fitted.width(), height));
    if (height < std::max(1, fitted.height() / 2) || !inner.contains(place)) return std::nullopt;
    return place;
  };
  // The same, whole unless `cut`; none when it covers a title bar, or the panel while `keepPanel`.
  const auto tryAt = [&](QPoint corner, bool keepPanel, bool cut) -> std::optional<QRect> {
    const std::optional<QRect> place = cutToRoom(corner);
    if (!place || (!cut && place->height() < fitted.height())) return std::nullopt;
    const QRect outer = place->marginsAdded(room.frame);
    if (coversATitle(outer, room.windows, room.frame) ||
        (keepPanel && panel && outer.intersects(*panel))) {
      return std::nullopt;
    }
    return place;
  };

  // Where a new diagonal may start: from the top of the room, or a step below the top of a
  // window (just below its title bar), or below the panel; beside the panel or at the left.
  std::vector<int> tops{inner.top()};
  for (const QRect& window : room.windows) tops.push_back(window.top() + kCascadeStep);
  std::vector<int> lefts{inner.left()};
  if (room.panel) {
    tops.push_back(room.panel->bottom() + 1 + room.frame.bottom() + room.frame.top());
    lefts.insert(lefts.begin(), room.panel->right() + 1 + room.frame.right() + room.frame.left());
  }
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());

  for (const bool keepPanel : {true, false}) {
    for (const bool cut : {false, true}) {
      if (room.last) {
        if (const auto place = tryAt(*room.last + kDiagonalStep, keepPanel, cut)) {
          return {*place, room.diagonalStart.value_or(*room.last)};
        }
      }
      for (const int top : tops) {
        for (const int left : lefts) {
          if (const auto place = tryAt(QPoint(left, top), keepPanel, cut)) {
            return {*place, place->topLeft()};
          }
        }
      }
    }
  }

  // No free place: on down the diagonal, or a new one a step right of the last one's start, or
  // back to the start (beside the panel when the window fits there).
  if (room.last) {
    const QPoint diagonal = room.diagonalStart.value_or(*room.last);
    if (const auto place = cutToRoom(*room.last + kDiagonalStep)) return {*place, diagonal};
    const QPoint next = diagonal + QPoint(kCascadeStep, 0);
    if (const auto place = cutToRoom(next)) return {*place, next};
  }
  for (const int left : lefts) {
    const QPoint start(left, inner.top());
    if (const auto place = cutToRoom(start)) return {*place, start};
  }
  return {QRect(inner.topLeft(), fitted), inner.topLeft()};
}

QPoint dialogPlace(const DialogRoom& room, QSize size) {
  const QRect inner = room.available.marginsRemoved(room.frame);
  const QRect anchor = room.owner && room.owner->intersects(inner) ? *room.owner : inner;
  // Inside the room, its top-left corner first when it is larger than the room.
  const auto inside = [&](QPoint corner) {
    return QPoint(std::max(inner.left(), std::min(corner.x(), inner.right() + 1 - size.width())),
                  std::max(inner.top(), std::min(corner.y(), inner.bottom() + 1 - size.height())));
  };
  const QPoint centred = anchor.topLeft() + QPoint((anchor.width() - size.width()) / 2,
                                                   (anchor.height() - size.height()) / 2);
  const auto free = [&](QPoint corner) {
    return !coversATitle(QRect(corner, size).marginsAdded(room.frame), room.dialogs, room.frame);
  };
  // Down and right of the middle until the edge of the room, then from the room's top left.
  for (const QPoint from : {centred, inner.topLeft()}) {
    std::optional<QPoint> before;
    for (int k = 0; k < 64; ++k) {
      const QPoint corner = inside(from + k * kDiagonalStep);
      if (corner == before) break;
      if (free(corner)) return corner;
      before = corner;
    }
  }
  return inside(centred);
}

}  // namespace qtfront
