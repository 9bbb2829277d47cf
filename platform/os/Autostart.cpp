#include "platform/os/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace vm {

namespace {
// A title from the settings file must not reach outside the autostart folder.
QString fileNameFor(const QString& title) {
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".desktop");
}

// One line of a desktop entry: no line breaks in a value.
QString oneLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The program as a quoted Exec argument (desktop entry rules: quote, escape ", `, $ and \, double %).
QString execArgument(const QString& program) {
    QString quoted;
    for (QChar c : oneLine(program)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The string value itself escapes backslashes once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

QString Autostart::entryPath(const QString& title) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + fileNameFor(title));
}

bool Autostart::write(const QString& title, const QString& programPath) {
    const QString path = entryPath(title);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + oneLine(title) +
                         QStringLiteral("\nExec=") + execArgument(programPath) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    return file.commit();
}

bool Autostart::remove(const QString& title) {
    const QString path = entryPath(title);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool Autostart::exists(const QString& title) {
    return QFileInfo::exists(entryPath(title));
}

} // namespace vm
