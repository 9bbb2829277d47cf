#pragma once

#include "platform/text/Gbk.h"

#include <QString>
#include <QStringList>

// The line rules IniFile and IniCache share, so both read a file alike.
namespace vm::ini {

// The lines of a file's bytes (GBK, CR LF or LF).
inline QStringList linesOf(const QByteArray& data) {
    QString text = fromGbk(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline bool isSectionLine(const QString& trimmed, QString* name = nullptr) {
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        if (name)
            *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        return true;
    }
    return false;
}

inline bool splitKey(const QString& line, QString& key, QString& value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

inline bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace vm::ini
