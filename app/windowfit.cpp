#include "app/windowfit.h"

#include <algorithm>

namespace {

QSize RoomFor(QSize Available, QMargins Frame) {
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
