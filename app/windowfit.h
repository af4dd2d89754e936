// How large the main window opens and how small it may be made, for the screen it is on.
//
// Sizes are the window's own (menu bar and client area); the frame the window manager puts
// around it comes on top and must fit on the screen too.
#pragma once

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
