#pragma once

#include "platform/text/Pinyin.h"

#include <QByteArray>
#include <QLatin1String>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>

class QDateTime;
class QFont;
class QWidget;

namespace vm {
class DataGrid;
class UnZip;
} // namespace vm

namespace client {

// Program-wide state of the client; one instance each for the whole run.
// Paths end with "/" (the folder separator on disk).
extern QString AppPath;           // folder of the running program
extern QString IniPath;           // AppPath + "VmAddress.ini"; only ReadIniString/WriteIniString touch it
extern QString CfgPath;           // AppPath + "Cfg/", the grid layout files
extern QString DataPath;          // the SQLite file this client opened; empty on SQL Server or unconnected
extern QString AutoBackPathValue; // the options dialog's copy of [System]AutoBackPath
extern bool LoggedIn;
extern int CurUserID;
extern int CurUserType;  // 0 administrator, 1 ordinary user
extern int CurEditRight; // 1 may change data, anything else read only
extern QString CurLoginName;
extern QString CurUserName;
extern int StyleIndex; // 0 to 3, -1 for no skin
extern bool MainShown; // after it, cancelling the sign-in no longer ends the program

// Initialised data the program may overwrite.
extern QString ProductTitle; // replaced at start-up by [System]ProgramName
extern bool FirstRun;        // the settings file did not exist at start-up
// Built-in address of the update service; [System]UpdateServiceURL overrides it (GetUpdateServiceURL).
extern QString UpdateServiceURL;

// Index 1 is Sunday / January, as the mail date routine counts; index 0 is unused.
inline constexpr std::array<QLatin1String, 8> DayNames{QLatin1String(""),    QLatin1String("Sun"), QLatin1String("Mon"),
                                                       QLatin1String("Tue"), QLatin1String("Wed"), QLatin1String("Thu"),
                                                       QLatin1String("Fri"), QLatin1String("Sat")};
inline constexpr std::array<QLatin1String, 13> MonthNames{
    QLatin1String(""),    QLatin1String("Jan"), QLatin1String("Feb"), QLatin1String("Mar"), QLatin1String("Apr"),
    QLatin1String("May"), QLatin1String("Jun"), QLatin1String("Jul"), QLatin1String("Aug"), QLatin1String("Sep"),
    QLatin1String("Oct"), QLatin1String("Nov"), QLatin1String("Dec")};

// The table of the initials lives with the routine in platform/text.
using vm::PinyinRange;
using vm::PinyinRanges;

// The date formats themselves are the constants of vm::DateFormats, used by every conversion; this sets what
// Qt keeps for the whole program (Chinese month and day names in date pickers).
void SetDateTimeFormats();

// [section]key of IniPath, or the default when the file or the key is missing.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue);
// Writes [section]key=value to IniPath; failures are ignored.
void WriteIniString(const QString& section, const QString& key, const QString& value);

// The per-user value store (organisation VMSOFT, application VMADDRESSNET); empty when the value is absent.
QString ReadRegString(const QString& name);
bool WriteRegString(const QString& name, const QString& value);

// Self-inverse: byte i (from 1) XOR (i + 3). The counter is 8 bits wide, so of a longer text only the first
// (length mod 256) bytes change.
QByteArray ScramblePassword(const QByteArray& bytes);

QString GetFileVersionText(const QString& filePath);
QString GetExeVersionText();
// "1.0.5.0" gives "1.05".
QString GetShortVersionText();
// The shortening itself: drop the last "." and what follows, then the last remaining ".".
QString ShortVersionText(const QString& version);

// Average width of "A".."Z" and "a".."z" (integer division by 52) and the text height of the font.
QSize GetAverageCharSize(const QFont& font);

// Modal one-line input over the owner window; on OK value receives the text and the result is true, otherwise
// value is unchanged.
bool AskText(QWidget* owner, const QString& caption, const QString& prompt, QString& value, bool masked = false);

// "500B", "2.00K", "3.00M"; with bytesOnly the plain byte count; "0" for a missing file.
QString FormatFileSize(const QString& filePath, bool bytesOnly = false);
// The size with eight characters before the unit, leading blanks kept: "     500B", "    2.00K", "    3.00M".
QString FileSizeText(qint64 size);

// Upper-case initials of the GB2312 level-one characters; single-byte characters are copied as they are.
QByteArray GetPinyinInitials(const QByteArray& gbkText);
QString GetPinyinInitials(const QString& text);

// Extracts every file of the archive flat into destDir, replacing files, keeping their attributes. The number of
// files, or -1 after the box "解压错误" told the user why.
int UnzipAll(vm::UnZip& unzip, const QString& zipName, const QString& destDir, QWidget* parent = nullptr);

// Folder picker starting at rootFolder; the chosen folder ends with "/". folder is cleared first.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& rootFolder, QString& folder);

// Font size of the window from [System]FontSizeStyle and [System]FontSize; throws vm::ConvertError on a size
// that is not a number.
void ApplyFontSize(QWidget* window);

// First IPv4 address of this machine; false (address unchanged) when there is none.
bool GetLocalIPv4(QString& address);
QString GetServerIP();
QString GetUpdateServiceURL();

// Group-panel, group-row and header colours of the grid for StyleIndex; any other index leaves them alone.
void ApplyGridColors(vm::DataGrid* grid);

// Mail (U_CommonMail.cpp).

// The local offset from UTC now (vm::Clock), as a fraction of a day, positive east of UTC; 0 when the system
// cannot tell.
double GetTimeZoneBias();
// "+0800", "-0500", "+0000", "+0530", "-0330".
QString FormatTimeZone(double offset);
// "Sun, 5 Feb 2012 09:03:07 +0800": the moment's local date and time with the zone of GetTimeZoneBias.
QString FormatRfc822Date(const QDateTime& moment);

// The addresses of a recipient text: split on ";", "," and line breaks, trimmed, empty pieces dropped;
// "Name <address>" gives the address. An address with a blank, a control character or no "@" makes the result
// empty and is given in bad.
QStringList SplitRecipients(const QString& text, QString* bad = nullptr);

// How SendMailSmtp reaches the server: time-outs and trusted certificates (tests shorten and replace them).
struct MailTransport {
    std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(30000);
    std::chrono::seconds stallTimeout = std::chrono::seconds(60);
    QString caFile; // empty: the system's certificates
};

// Sends one mail through the account of MailCfg (read afresh); true when the server accepted it. The failures it
// meets after connecting are shown here ("连接邮件服务器失败！", "验证失败", or the server's reply in an error box),
// as are a bad recipient and an unreadable attachment (found before connecting); a failure to connect at all
// (no, unknown or unreachable server) is thrown as vm::SmtpError for the general error display.
bool SendMailSmtp(const QString& subject, const QString& recipients, const QStringList& body,
                  const QStringList& attachments, QWidget* parent = nullptr,
                  const MailTransport& transport = MailTransport());

} // namespace client
