#pragma once

#include <QString>

namespace vm {

// Font in place of "宋体" on a desktop that lacks it.
inline const QString SongTiStandIn = QStringLiteral("WenQuanYi Zen Hei");

// Everything a program of the system sets up once at start, after the application object exists: the font
// substitution and Qt's own Chinese texts for its standard dialogs and buttons.
void setUpChineseUi();

// "宋体" (and its Latin name) drawn with the stand-in font.
void substituteChineseFonts();
// Loads qtbase_zh_CN from Qt's translation folder into the application; false when it is not installed.
bool loadQtChineseTranslation();

} // namespace vm
