/*
 * Builds style sheets from one template by replacing @ tokens with text. fromColors turns a
 * six-entry colour table into a Skin: the table is kept, and the sheet gets its colours plus three
 * derived ones, a text colour for highlights, a darker pressed shade and an accent halfway between
 * face and highlight. plainStyleSheet fills the same template with palette() references, so the
 * same rules take the current palette's colours. builtIn lists the shipped skins in a fixed order.
 */
#include "platform/ui/Skin.h"

namespace vm {

namespace {

// Tokens: @face @light @border @content @highlight @hltext @text @pressed @accent.
const char* const Template = R"(
QMainWindow, QDialog { background: @face; }
QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); color: @text;
    border-bottom: 1px solid @border; }
QMenuBar::item { background: transparent; padding: 3px 8px; }
QMenuBar::item:selected { background: @highlight; color: @hltext; border-radius: 2px; }
QMenu { background: @content; color: @text; border: 1px solid @border; padding: 2px; }
QMenu::item { padding: 4px 24px 4px 24px; }
QMenu::item:selected { background: @highlight; color: @hltext; }
QMenu::item:disabled { color: #9a9a9a; }
QMenu::separator { height: 1px; background: @border; margin: 3px 6px; }
QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); border: none;
    spacing: 1px; }
QToolBar::separator { width: 1px; background: @border; margin: 4px 3px; }
QToolButton { background: transparent; color: @text; border: 1px solid transparent; border-radius: 2px; }
QToolButton:hover { background: @highlight; color: @hltext; border: 1px solid @border; }
QToolButton:pressed, QToolButton:checked { background: @pressed; border: 1px solid @border; }
QToolButton:disabled { color: #9a9a9a; }
QToolButton[popupMode="1"] { padding-right: 12px; }
QToolButton::menu-button { background: transparent; border: none; border-left: 1px solid transparent; width: 12px; }
QToolButton::menu-button:hover { border-left: 1px solid @border; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); color: @text;
    border: 1px solid @border; border-radius: 2px; padding: 3px 10px; min-height: 16px; }
QPushButton:hover { background: @highlight; color: @hltext; }
QPushButton:pressed { background: @pressed; }
QPushButton:disabled { color: #9a9a9a; }
QLineEdit, QComboBox, QSpinBox, QDateEdit, QPlainTextEdit, QTextEdit { background: @content; color: @text;
    border: 1px solid @border; selection-background-color: @highlight; selection-color: @hltext; }
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDateEdit:disabled, QPlainTextEdit:disabled,
    QTextEdit:disabled { background: @face; color: #9a9a9a; }
QComboBox { padding: 1px 4px; }
QComboBox::drop-down { border-left: 1px solid @border; width: 16px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); }
QComboBox::down-arrow { image: url(:/vm/skin/down.xpm); width: 7px; height: 4px; }
QComboBox QAbstractItemView { background: @content; color: @text; selection-background-color: @highlight;
    selection-color: @hltext; }
QCheckBox, QRadioButton { color: @text; spacing: 5px; }
QCheckBox:disabled, QRadioButton:disabled { color: #9a9a9a; }
QGroupBox { color: @text; border: 1px solid @border; margin-top: 8px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QProgressBar { background: @content; border: 1px solid @border; text-align: center; color: @text; }
QProgressBar::chunk { background: @highlight; }
QScrollBar:vertical { background: @face; width: 16px; margin: 16px 0 16px 0; border: none; }
QScrollBar:horizontal { background: @face; height: 16px; margin: 0 16px 0 16px; border: none; }
QScrollBar::handle { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @light, stop:1 @face);
    border: 1px solid @border; border-radius: 3px; min-height: 20px; min-width: 20px; }
QScrollBar::handle:hover { background: @highlight; }
QScrollBar::add-line, QScrollBar::sub-line { background: @face; border: 1px solid @border; }
QScrollBar::add-line:vertical { subcontrol-position: bottom; subcontrol-origin: margin; height: 15px; }
QScrollBar::sub-line:vertical { subcontrol-position: top; subcontrol-origin: margin; height: 15px; }
QScrollBar::add-line:horizontal { subcontrol-position: right; subcontrol-origin: margin; width: 15px; }
QScrollBar::sub-line:horizontal { subcontrol-position: left; subcontrol-origin: margin; width: 15px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollBar::up-arrow { image: url(:/vm/skin/up.xpm); width: 7px; height: 4px; }
QScrollBar::down-arrow { image: url(:/vm/skin/down.xpm); width: 7px; height: 4px; }
QScrollBar::left-arrow { image: url(:/vm/skin/left.xpm); width: 4px; height: 7px; }
QScrollBar::right-arrow { image: url(:/vm/skin/right.xpm); width: 4px; height: 7px; }
QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); color: @text;
    border-top: 1px solid @border; }
QStatusBar::item { border-right: 1px solid @border; }
QStatusBar QLabel { color: @text; }
QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @face); color: @text;
    border: 1px solid @border; padding: 2px 4px; }
QTabBar::tab:selected { background: @content; }
QTabBar::tab:hover { background: @highlight; color: @hltext; }
QTabWidget::pane { border: 1px solid @border; }
QSplitter::handle { background: @face; }
QFrame[vmPanel="title"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @light, stop:1 @accent);
    color: @text; border: 1px solid @border; }
QFrame[vmPanel="title"] QLabel { background: transparent; color: @text; }
QFrame[vmPanel="panel"] { background: @face; }
)";

// Every occurrence of each token is replaced, in list order, on a copy of the sheet; a token that
// began another would have to come later, and none of the nine does. A token left out of the list
// stays in the sheet as literal text.
QString fill(QString sheet, const QList<QPair<QString, QString>>& tokens) {
    for (const auto& [token, value] : tokens)
        sheet.replace(token, value);
    return sheet;
}

// Text on a highlight stays readable whatever the skin's highlight is.
QColor textOn(const QColor& background) {
    // Lightness runs from 0 to 255; a background below the middle counts as dark and gets white
    // text, so a highlight of lightness 100 gets white and one of 200 gets black.
    return background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor blend(const QColor& a, const QColor& b) {
    // Integer mean of each channel, alpha left out, so the result is opaque: reds of 200 and 100
    // give 150, and 201 and 100 also give 150.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

// Colours come in Entry order; the sheet starts empty and is filled from the same table, so the
// painted parts and the sheet agree.
Skin Skin::fromColors(const QString& name, const std::array<QColor, EntryCount>& colors) {
    Skin skin{name, colors, QString()};
    // name() writes #rrggbb, so any alpha in the table is lost from the sheet. The pressed shade
    // comes from darker(115), which divides the HSV value by 1.15: a value of 230 becomes 200. The
    // accent is the channel mean of face and highlight.
    skin.styleSheet =
        fill(QString::fromLatin1(Template), {
                                                {"@face", colors[Face].name()},
                                                {"@light", colors[Light].name()},
                                                {"@border", colors[Border].name()},
                                                {"@content", colors[Content].name()},
                                                {"@highlight", colors[Highlight].name()},
                                                {"@hltext", textOn(colors[Highlight]).name()},
                                                {"@text", colors[Text].name()},
                                                {"@pressed", colors[Highlight].darker(115).name()},
                                                {"@accent", blend(colors[Face], colors[Highlight]).name()},
                                            });
    return skin;
}

// Qt resolves palette() against the palette of each widget it styles, so this sheet is never
// rebuilt; the derived entries map to palette roles instead of computed colours.
QString Skin::plainStyleSheet() {
    return fill(QString::fromLatin1(Template), {
                                                   {"@face", "palette(window)"},
                                                   {"@light", "palette(button)"},
                                                   {"@border", "palette(mid)"},
                                                   {"@content", "palette(base)"},
                                                   {"@highlight", "palette(midlight)"},
                                                   {"@hltext", "palette(button-text)"},
                                                   {"@text", "palette(window-text)"},
                                                   {"@pressed", "palette(mid)"},
                                                   {"@accent", "palette(midlight)"},
                                               });
}

// The list order fixes the numbers SkinStore::skin takes, so a skin is only ever appended; each
// table holds the six colours in Entry order, and an index must lie between 0 and count() − 1.
SkinStore SkinStore::builtIn() {
    return SkinStore({
        Skin::fromColors(QStringLiteral("默认风格"),
                         {QColor(0xDC, 0xE8, 0xFB), QColor(0xF5, 0xF9, 0xFF), QColor(0x7D, 0xA2, 0xCE),
                          QColor(0xFF, 0xFF, 0xFF), QColor(0x91, 0xBB, 0xFF), QColor(0x10, 0x10, 0x10)}),
        Skin::fromColors(QStringLiteral("Office2007风格"),
                         {QColor(0xC4, 0xD8, 0xF4), QColor(0xE3, 0xEE, 0xFD), QColor(0x6B, 0x85, 0xDC),
                          QColor(0xF4, 0xF8, 0xFE), QColor(0xFF, 0xD8, 0x7A), QColor(0x15, 0x42, 0x8B)}),
        Skin::fromColors(QStringLiteral("Vista风格"),
                         {QColor(0xE4, 0xE8, 0xEE), QColor(0xFB, 0xFC, 0xFD), QColor(0x8E, 0x9A, 0xA8),
                          QColor(0xFF, 0xFF, 0xFF), QColor(0xB8, 0xD6, 0xFB), QColor(0x1E, 0x1E, 0x1E)}),
        Skin::fromColors(QStringLiteral("XP风格"),
                         {QColor(0xEC, 0xE9, 0xD8), QColor(0xF1, 0xF1, 0xF0), QColor(0x9D, 0x9D, 0xA1),
                          QColor(0xFF, 0xFF, 0xFF), QColor(0x31, 0x6A, 0xC5), QColor(0x00, 0x00, 0x00)}),
    });
}

} // namespace vm
