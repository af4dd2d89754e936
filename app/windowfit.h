// How large the main window opens, where, and how small it may be made, for the screen it is on.
//
// Sizes are the window's own (menu bar and client area); the frame the window manager puts
// around it comes on top and must fit on the screen too.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The smallest window on a screen with room for it.
inline constexpr QSize kMinimumWindowSize(800, 450);

// Wanted, made smaller in each direction where Available (less Frame) has less room.
QSize FittedWindowSize(QSize Wanted, QSize Available, QMargins Frame);

// kMinimumWindowSize, made smaller where Available (less Frame) has less room.
QSize MinimumWindowSize(QSize Available, QMargins Frame);

// The top-left corner of a window of outer size Outer (frame included) centred on Available;
// a window larger than Available keeps its top-left corner on it.
QPoint CentredWindowPosition(QSize Outer, QRect Available);

// The window's geometry Saved (frame excluded) from an earlier run, on the screens of this one
// (Available: each screen's available area, the primary first). Kept as it was while the window,
// frame and all, lies on the screens (even smaller than the minimum size: a screen made it so);
// otherwise, as after a screen was removed or made smaller, it goes to the screen that holds most
// of it (the primary when none holds any), made no larger than that screen and no smaller than
// the minimum size there, and moved inside it as little as it can.
QRect PlacedOnScreens(QRect Saved, const QList<QRect>& Available, QMargins Frame);

// Of Available, the screen area that holds most of Outer (frame included); the first when none
// holds any of it. Available must not be empty.
QRect ScreenHoldingMost(QRect Outer, const QList<QRect>& Available);
