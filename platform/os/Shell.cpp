/*
 * Hands URLs, mail addresses, files, help files and programs to the desktop after vetting
 * addresses. A single static Recorder, switched on by setRecording, makes each open or start
 * method append a Request and report success instead of acting, so tests can see what would have
 * happened. findProgram maps a Windows program name to installed Linux programs.
 */
#include "platform/os/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace vm {

namespace {

struct Recorder {
    bool on = false;
    QList<Shell::Request> requests;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

// Returns true so a recorded request looks like a successful one to the caller.
bool record(Shell::Action action, const QString& target, const QStringList& arguments = QStringList()) {
    recorder().requests.append({action, target, arguments});
    return true;
}

QUrl mailUrl(QString address) {
    address = address.trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    // One plain address: no query, no header fields, no second recipient, no blanks.
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s@?&#,;:/\\<>"]+@[^\s@?&#,;:/\\<>"]+$)"));
    if (!plain.match(address).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}

// The name is matched without regard to case; the lists are in order of preference, and an unknown
// name gives an empty list.
QStringList standInsFor(const QString& windowsName) {
    const QString name = windowsName.toLower();
    if (name == QLatin1String("calc.exe"))
        return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("mate-calc"),
                QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
    if (name == QLatin1String("notepad.exe"))
        return {QStringLiteral("gnome-text-editor"),
                QStringLiteral("gedit"),
                QStringLiteral("kate"),
                QStringLiteral("kwrite"),
                QStringLiteral("mousepad"),
                QStringLiteral("pluma"),
                QStringLiteral("xed"),
                QStringLiteral("featherpad"),
                QStringLiteral("leafpad")};
    return {};
}

} // namespace

QUrl Shell::safeUrl(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return mailUrl(text);
    // A scheme is a word before ":" that is not a host followed by its port; without one the address is a
    // home page typed as "www.example.com".
    static const QRegularExpression scheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.-]*:(?!\d))"));
    const QUrl url(scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    const QString s = url.scheme().toLower();
    // A host is required, and only http, https and ftp pass, so file: or javascript: addresses
    // give an invalid QUrl.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    if (s != QLatin1String("http") && s != QLatin1String("https") && s != QLatin1String("ftp"))
        return {};
    return url;
}

bool Shell::openUrl(const QString& address) {
    const QUrl url = safeUrl(address);
    if (!url.isValid())
        return false;
    if (recorder().on)
        return record(Action::OpenUrl, url.toString(QUrl::FullyEncoded));
    return QDesktopServices::openUrl(url);
}

bool Shell::openMail(const QString& address) {
    const QUrl url = mailUrl(address);
    if (!url.isValid())
        return false;
    if (recorder().on)
        return record(Action::OpenUrl, url.toString(QUrl::FullyEncoded));
    return QDesktopServices::openUrl(url);
}

bool Shell::openFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (recorder().on)
        return record(Action::OpenFile, full);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(full));
}

// Only an existing regular file is opened or recorded; a missing help file returns false.
bool Shell::openHelp(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.isFile())
        return false;
    if (recorder().on)
        return record(Action::OpenHelp, info.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool Shell::startProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty())
        return false;
    if (recorder().on)
        return record(Action::StartProgram, program, arguments);
    return QProcess::startDetached(program, arguments);
}

QString Shell::findProgram(const QString& windowsName, const QStringList& searchPaths) {
    for (const QString& candidate : standInsFor(windowsName)) {
        const QString path = QStandardPaths::findExecutable(candidate, searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Turning recording on or off also discards the requests recorded so far.
void Shell::setRecording(bool on) {
    recorder().on = on;
    recorder().requests.clear();
}

bool Shell::isRecording() {
    return recorder().on;
}

QList<Shell::Request> Shell::requests() {
    return recorder().requests;
}

void Shell::clearRequests() {
    recorder().requests.clear();
}

} // namespace vm
