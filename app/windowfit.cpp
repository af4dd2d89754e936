/*
 * Computes the main window's size, minimum size and position from screen areas and the window
 * manager's frame. Each size helper takes the frame off the available area through RoomFor.
 * PlacedOnScreens keeps a saved geometry that still lies on the screens. Otherwise it chooses the
 * screen through ScreenHoldingMost and resizes with the size helpers.
 */
#include "app/windowfit.h"

#include <QRegion>
#include <algorithm>

namespace {

QSize RoomFor(QSize Available, QMargins Frame) {
  // At least one pixel each way, even when the frame is larger than the screen.
  return QSize(std::max(Available.width() - Frame.left() - Frame.right(), 1),
               std::max(Available.height() - Frame.top() - Frame.bottom(), 1));
}

}  // namespace

QSize FittedWindowSize(QSize Wanted, QSize Available, QMargins Frame) {
  return Wanted.boundedTo(RoomFor(Available, Frame));
}

QSize MinimumWindowSize(QSize Available, QMargins Frame) {
  return kMinimumWindowSize.boundedTo(RoomFor(Available, Frame));
}

QPoint CentredWindowPosition(QSize Outer, QRect Available) {
  const int x = Available.left() + std::max((Available.width() - Outer.width()) / 2, 0);
  const int y = Available.top() + std::max((Available.height() - Outer.height()) / 2, 0);
  return {x, y};
}

QRect ScreenHoldingMost(QRect Outer, const QList<QRect>& Available) {
  QRect best = Available.front();
  // Starting at zero with a strict test keeps the first screen when none overlaps, and the earlier
  // one on a tie.
  qint64 bestArea = 0;
  for (const QRect& screen : Available) {
    const QRect common = screen & Outer;
    const qint64 area = qint64{common.width()} * common.height();
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best;
}

QRect PlacedOnScreens(QRect Saved, const QList<QRect>& Available, QMargins Frame) {
  if (Available.isEmpty()) return Saved;
  const QRect outer = Saved.marginsAdded(Frame);
  QRegion screens;
  for (const QRect& screen : Available) screens += screen;
  // Across two screens side by side is on the screens too.
  if (QRegion(outer).subtracted(screens).isEmpty()) return Saved;

  const QRect screen = ScreenHoldingMost(outer, Available);
  const QSize size =
      Saved.size().expandedTo(MinimumWindowSize(screen.size(), Frame)).boundedTo(RoomFor(screen.size(), Frame));
  const QSize outerSize = size.grownBy(Frame);
  // Inside the screen, as near to where it was as it can be.
  const int right = std::max(screen.left(), screen.right() + 1 - outerSize.width());
  const int bottom = std::max(screen.top(), screen.bottom() + 1 - outerSize.height());
  const int left = std::clamp(outer.left(), screen.left(), right);
  const int top = std::clamp(outer.top(), screen.top(), bottom);
  // The frame is added back because the result excludes it.
  return {QPoint(left + Frame.left(), top + Frame.top()), size};
}
