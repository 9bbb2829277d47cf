#pragma once

class QWidget;

namespace vm {

// Puts a window whose size is final in the middle of the available desktop of its screen (the screen of the
// reference widget when given, else the primary screen).
void centreOnDesktop(QWidget* window, const QWidget* reference = nullptr);

// Puts a window in the middle of another, visible window; kept inside that window's screen. A hidden or minimised
// window gives no place to stand on: the window is then centred on the desktop.
void centreOver(QWidget* window, const QWidget* over);

} // namespace vm
