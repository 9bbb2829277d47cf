#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vm {

// What the programs hand to the desktop: web and mail addresses, files, help files and other programs.
// In recording mode (tests) nothing is started; every request that would have gone out is recorded.
class Shell {
public:
    enum class Action { OpenUrl, OpenFile, OpenHelp, StartProgram };

    struct Request {
        Action action;
        QString target;
        QStringList arguments;
    };

    // A web or mail address taken from contact data. Only http, https, ftp and mailto are opened; an address
    // without a scheme counts as http. False when refused or when the desktop could not open it.
    static bool openUrl(const QString& address);
    // A mail window to the address; the link holds the address alone, nothing the address text could add.
    static bool openMail(const QString& address);
    // The URL openUrl would open, or an invalid one when the address is refused.
    static QUrl safeUrl(const QString& address);

    static bool openFile(const QString& path);
    // A help file in the desktop's viewer; false when the file is missing.
    static bool openHelp(const QString& helpFile);
    // Starts a program directly, without a shell between: arguments are never parsed by anyone.
    static bool startProgram(const QString& program, const QStringList& arguments = QStringList());

    // The first installed stand-in for a Windows accessory ("Calc.exe", "NotePad.exe"); empty when none is.
    // searchPaths empty means PATH.
    static QString findProgram(const QString& windowsName, const QStringList& searchPaths = QStringList());

    static void setRecording(bool on);
    static bool isRecording();
    static QList<Request> requests();
    static void clearRequests();
};

} // namespace vm
