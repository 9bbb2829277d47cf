#pragma once

#include <QString>
#include <QStringList>

namespace vm {

// Faces in place of the Windows Chinese fonts on a desktop that lacks them. Layouts and report templates are sized
// for Windows metrics, where every ASCII character is exactly half an em wide; these faces keep that (measured with
// Qt on the screen and at 1200 dpi), so numbers fit the columns drawn for them.
// A Ming face stands in for the serif faces (宋体, 新宋体, 仿宋, 楷体): the Kai face of the same family has Latin
// glyphs up to 0.508 em wide and is not used.
inline const QString SongTiStandIn = QStringLiteral("AR PL UMing CN");
// The sans-serif face for 黑体; also the second choice for the others.
inline const QString HeiTiStandIn = QStringLiteral("WenQuanYi Zen Hei Mono");

// The Windows names, Chinese and Latin spellings, that are given a stand-in.
QStringList windowsSerifFaces();
QStringList windowsSansFaces();

// Everything a program of the system sets up once at start, after the application object exists: the font
// substitution and Qt's own Chinese texts for its standard dialogs and buttons.
void setUpChineseUi();

// The Windows Chinese face names drawn with the stand-ins; a font keeps the name it was given.
void substituteChineseFonts();
// Loads qtbase_zh_CN from Qt's translation folder into the application; false when it is not installed.
bool loadQtChineseTranslation();

} // namespace vm
