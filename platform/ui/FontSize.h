#pragma once

class QWidget;

namespace vm {

// The size the windows were laid out for.
constexpr int DesignFontPoints = 9;

// Sets a window's font size and hands it down to every control that takes its parent's font.
void setWindowFontSize(QWidget* window, int points);

// Gives each child that has no font of its own its parent's size, down to the next window. Qt stops handing a
// parent's new font down to a child once a style sheet (the skins) has styled the child, so a size set on a window
// after its controls were made reached only some of them.
void handDownFontSize(QWidget* widget);

} // namespace vm
