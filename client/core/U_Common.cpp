/*
 * Defines the client's program-wide state and the shared helpers: settings-file and per-user-store
 * access, password scrambling, version text, a text-input dialog, file-size text, archive
 * extraction, folder picking, and font and grid styling. Most functions are thin adapters over
 * platform routines. AskText does the most work: it converts layout units, based on the font's
 * average character size, into pixels with MulDiv. The globals defined here are read and written
 * across the client. ApplyGridColors depends on StyleIndex, and ApplyFontSize on the System
 * settings.
 */
#include "client/core/U_Common.h"

#include "client/core/ClientLog.h"
#include "client/core/Settings.h"
#include "platform/grid/DataGrid.h"
#include "platform/os/LocalAddress.h"
#include "platform/os/ProgramVersion.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/UserStore.h"
#include "platform/text/Convert.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontSize.h"
#include "platform/ui/FormDialog.h"
#include "platform/zip/UnZip.h"

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace client {

QString AppPath;
QString IniPath;
QString CfgPath;
QString DataPath;
QString AutoBackPathValue;
bool LoggedIn = false;
int CurUserID = 0;
int CurUserType = 0;
int CurEditRight = 0;
QString CurLoginName;
QString CurUserName;
int StyleIndex = 0;
bool MainShown = false;

// The built-in title and address are the defaults of their settings.
QString ProductTitle = Settings::ProgramName.defaultText();
bool FirstRun = false;
QString UpdateServiceURL = Settings::UpdateServiceURL.defaultText();

namespace {

// Rounded a * b / c, halves away from zero.
int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits, so large factors cannot overflow int before the division.
    const qint64 product = qint64(a) * b;
    const qint64 half = c / 2;
    // Examples: MulDiv(180, 7, 4) is (1260 + 2) / 4 = 315; MulDiv(-7, 1, 2) is (-7 - 1) / 2 = -4,
    // so -3.5 rounds away from zero.
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

void SetDateTimeFormats() {
    // Only the default locale changes; widgets and QLocale objects that use the default then take
    // Chinese month and day names.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue) {
    return vm::IniFile(IniPath).readString(section, key, defaultValue);
}

// The program goes on after a failed write; the reason goes to the log.
void WriteIniString(const QString& section, const QString& key, const QString& value) {
    vm::IniFile ini(IniPath);
    if (!ini.writeString(section, key, value))
        qCWarning(lcClient).noquote()
            << QStringLiteral("[%1]%2 not written to %3: %4").arg(section, key, IniPath, ini.errorString());
}

QString ReadRegString(const QString& name) {
    return vm::UserStore().readString(name);
}

bool WriteRegString(const QString& name, const QString& value) {
    return vm::UserStore().writeString(name, value);
}

QByteArray ScramblePassword(const QByteArray& bytes) {
    QByteArray result = bytes;
    const int count = int(result.size() % 256);
    // Example: for "abc" the bytes are XORed with 4, 5 and 6; running the result through again
    // restores "abc".
    for (int i = 1; i <= count; ++i)
        result[i - 1] = char(quint8(result[i - 1]) ^ quint8((i + 3) % 256));
    return result;
}

QString GetFileVersionText(const QString& filePath) {
    return vm::fileVersion(filePath);
}

QString GetExeVersionText() {
    return GetFileVersionText(QCoreApplication::applicationFilePath());
}

QString ShortVersionText(const QString& version) {
    return vm::shortVersion(version);
}

QString GetShortVersionText() {
    return ShortVersionText(GetExeVersionText());
}

QSize GetAverageCharSize(const QFont& font) {
    const QFontMetrics metrics(font);
    // The string holds 52 letters, so total / 52 is the average advance; the integer division
    // drops any remainder.
    const int total = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize(total / 52, metrics.height());
}

bool AskText(QWidget* owner, const QString& caption, const QString& prompt, QString& value, bool masked) {
    vm::FormDialog dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFont(QFont(QStringLiteral("宋体"), 9));
    const QSize units = GetAverageCharSize(dialog.font());
    const int w = units.width();
    const int h = units.height();
    // Horizontal units are a quarter of the average character width, and vertical units an eighth
    // of the text height; with w = 7, the 180-unit client width becomes 315 pixels.
    const int clientWidth = MulDiv(180, w, 4);

    auto* label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    const int left = MulDiv(8, w, 4);
    const int maxLabelWidth = MulDiv(164, w, 4);
    // The very tall rectangle lets boundingRect wrap the prompt within maxLabelWidth and report
    // the height the wrapped text needs.
    const QRect textRect =
        QFontMetrics(dialog.font()).boundingRect(QRect(0, 0, maxLabelWidth, 100000), Qt::TextWordWrap, prompt);
    label->setGeometry(left, MulDiv(8, h, 8), qMin(textRect.width(), maxLabelWidth), textRect.height());

    auto* edit = new QLineEdit(&dialog);
    edit->setMaxLength(255);
    edit->setText(value);
    edit->selectAll();
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        // Masked input shows character code 42 for each typed character, whatever the style's
        // default password character is.
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    // QRect::bottom() is the last row inside the label, so bottom() + 1 is the first row below it;
    // the edit sits 5 pixels below that.
    edit->setGeometry(left, label->geometry().bottom() + 1 + 5, MulDiv(164, w, 4), edit->sizeHint().height());
    label->setBuddy(edit);

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    const int buttonWidth = MulDiv(50, w, 4);
    const int buttonHeight = MulDiv(14, h, 8);
    dialog.createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    dialog.okButton()->setGeometry(MulDiv(38, w, 4), buttonTop, buttonWidth, buttonHeight);
    dialog.cancelButton()->setGeometry(MulDiv(92, w, 4), buttonTop, buttonWidth, buttonHeight);

    // The client area ends 13 pixels below the buttons, and its width is the 180 horizontal units.
    dialog.setClientSize(clientWidth, buttonTop + buttonHeight + 13);
    edit->setFocus();

    // A cancelled or closed dialog returns before value is assigned, so the caller's text stays as
    // it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

QString FileSizeText(qint64 size) {
    // Boundaries: 1023 gives "1023B", 1024 gives "1.00K", and 1048575 stays in kilobytes as
    // "1024.00K", since 1048576 is 1024 * 1024.
    if (size >= 1048576)
        return QString::asprintf("%8.2f", double(size) / 1048576) + QLatin1Char('M');
    if (size < 1024)
        return QString::asprintf("%8d", int(size)) + QLatin1Char('B');
    return QString::asprintf("%8.2f", double(size) / 1024) + QLatin1Char('K');
}

QString FormatFileSize(const QString& filePath, bool bytesOnly) {
    const QFileInfo info(QFileInfo(filePath).absoluteFilePath());
    // A folder and a missing path both give "0".
    if (!info.exists() || !info.isFile())
        return QStringLiteral("0");
    const qint64 size = info.size();
    if (bytesOnly)
        return QString::number(size);
    // trimmed() strips the padding to eight characters that FileSizeText adds.
    return FileSizeText(size).trimmed();
}

QByteArray GetPinyinInitials(const QByteArray& gbkText) {
    return vm::pinyinInitials(gbkText);
}

QString GetPinyinInitials(const QString& text) {
    return vm::pinyinInitials(text);
}

int UnzipAll(vm::UnZip& unzip, const QString& zipName, const QString& destDir, QWidget* parent) {
    // A ZipError or standard exception thrown by any of these steps is shown in a box titled
    // "解压错误", and the function then returns -1.
    try {
        unzip.setDestDir(destDir);
        unzip.setZipName(zipName);
        unzip.readZipDir();
        unzip.setOverwriteAlways(true);
        unzip.setKeepAttributes(true);
        return unzip.unzip();
    } catch (const vm::ZipError& e) {
        vm::Dialogs::warning(parent, e.message(), QStringLiteral("解压错误"));
    } catch (const std::exception& e) {
        vm::Dialogs::warning(parent, QString::fromLocal8Bit(e.what()), QStringLiteral("解压错误"));
    }
    return -1;
}

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& rootFolder, QString& folder) {
    folder.clear();
    QString chosen = vm::Dialogs::getExistingDirectory(owner, title, rootFolder);
    if (chosen.isEmpty())
        return false;
    // A separator is added only when it is missing, so the caller can append a file name directly.
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    folder = chosen;
    return true;
}

void ApplyFontSize(QWidget* window) {
    // 9 is used unless FontSizeStyle is exactly "1".
    int size = 9;
    if (Settings::FontSizeStyle.text() == QLatin1String("1"))
        size = Settings::FontSize.toInt();
    // Qt refuses sizes below 1 with a warning; such a value leaves the font as it is.
    if (size < 1)
        return;
    vm::setWindowFontSize(window, size);
}

bool GetLocalIPv4(QString& address) {
    const QString ip = vm::firstLocalIPv4();
    if (ip.isEmpty())
        return false;
    address = ip;
    return true;
}

QString GetServerIP() {
    return Settings::ServerIP.text();
}

QString GetUpdateServiceURL() {
    return Settings::UpdateServiceURL.text(UpdateServiceURL);
}

void ApplyGridColors(vm::DataGrid* grid) {
    struct Colors {
        QColor groupPanel;
        QColor groupNode;
        QColor header;
    };
    Colors c;
    switch (StyleIndex) {
    case -1: {
        const QPalette p = grid->palette();
        // With no skin, the colours come from the grid's own palette.
        c = {p.color(QPalette::Dark), p.color(QPalette::Button), p.color(QPalette::Button)};
        break;
    }
    case 0:
    // Styles 0 and 2 share one colour set.
    case 2:
        c = {QColor(0x91, 0xBB, 0xFF), QColor(0xE8, 0xE8, 0xE8), QColor(0xE8, 0xE8, 0xE8)};
        break;
    case 1:
        c = {QColor(0x6B, 0x85, 0xDC), QColor(0xD5, 0xDE, 0xF2), QColor(0xE3, 0xEE, 0xFD)};
        break;
    case 3:
        c = {QColor(0x91, 0xBB, 0xFF), QColor(0xF1, 0xF1, 0xF0), QColor(0xF1, 0xF1, 0xF0)};
        break;
    default:
        // Any other index returns before a setter runs, so the grid keeps its current colours.
        return;
    }
    grid->setGroupPanelColor(c.groupPanel);
    grid->setGroupNodeColor(c.groupNode);
    grid->setHeaderColor(c.header);
}

} // namespace client
