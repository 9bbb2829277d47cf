/*
 * Reads an OLE DB-style connection string into ordered name/value pairs and writes the FreeTDS
 * ODBC string from them. parse walks the text once with a single index: it takes a name up to its
 * "=", then a quoted or unquoted value, and throws DbError with a one-based position on malformed
 * input. value and contains search the pairs without regard to case. toOdbc builds on value and
 * braces each value odbcValue finds special.
 */
#include "platform/data/ConnectionString.h"

#include "platform/data/DbError.h"

namespace vm {

namespace {

// Positions are reported counting from one, so a fault at index 0 reads "position 1".
QString malformed(const QString& what, qsizetype pos) {
    return QStringLiteral("malformed connection string: %1 at position %2").arg(what).arg(pos + 1);
}

// ODBC values with special characters go inside braces. unixODBC and FreeTDS on Debian end a braced value at the
// first "};" and keep "}}" as two braces, so nothing inside is doubled and a value holding "};" cannot be passed.
QString odbcValue(const QString& name, const QString& value) {
    // Checked before bracing because no bracing can carry this pair of characters through.
    if (value.contains(QLatin1String("};")))
        throw DbError(QStringLiteral("the ODBC driver cannot take \"};\" in %1").arg(name));
    static const QString special = QStringLiteral(";{}=()[],?*!@ ");
    // An empty value counts as not plain, so it is sent as "{}" rather than as nothing after the
    // "=".
    bool plain = !value.isEmpty();
    for (QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return value;
    // Example: "pa ss" holds a blank and becomes "{pa ss}"; "secret" comes back unchanged.
    return QLatin1Char('{') + value + QLatin1Char('}');
}

} // namespace

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Blanks and stray ";" between pairs are skipped, so "A=1;;B=2" and a trailing ";" parse
        // without error.
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype nameStart = i;
        QString name;
        for (;;) {
            if (i >= n || text[i] == QLatin1Char(';'))
                throw DbError(malformed(QStringLiteral("\"=\" missing after a name"), nameStart));
            if (text[i] == QLatin1Char('=')) {
                // A doubled "=" adds one "=" to the name and the scan goes on; a single "=" ends
                // the name.
                if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
                    name += QLatin1Char('=');
                    i += 2;
                    continue;
                }
                break;
            }
            name += text[i++];
        }
        // Steps over the "=" that ended the name.
        ++i;
        name = name.trimmed();
        if (name.isEmpty())
            throw DbError(malformed(QStringLiteral("empty name"), nameStart));
        // Blanks before a value are dropped so that a quote after them is still seen as opening
        // the value.
        while (i < n && text[i].isSpace() && text[i] != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i];
            const qsizetype quoteStart = i++;
            for (;;) {
                if (i >= n)
                    throw DbError(malformed(QStringLiteral("unterminated quote"), quoteStart));
                if (text[i] == quote) {
                    // A doubled quote inside the quotes stands for one quote character, e.g.
                    // 'it''s' reads as it's.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i].isSpace())
                ++i;
            // Only blanks may follow the closing quote before the next ";" or the end of the text.
            if (i < n && text[i] != QLatin1Char(';'))
                throw DbError(malformed(QStringLiteral("text after a quoted value"), i));
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            // An unquoted value runs to the next ";" and loses surrounding blanks, so it cannot
            // hold ";".
            value = text.mid(start, i - start).trimmed();
        }
        // An earlier pair with the same name in any case is dropped before the new one is
        // appended, so "A=1;a=2" leaves only ("a", "2"), placed last.
        result.m_pairs.removeIf(
            [&](const QPair<QString, QString>& p) { return !p.first.compare(name, Qt::CaseInsensitive); });
        result.m_pairs.append({name, value});
    }
    return result;
}

QString ConnectionString::value(const QString& name, const QString& fallback) const {
    for (const auto& p : m_pairs) {
        if (!p.first.compare(name, Qt::CaseInsensitive))
            return p.second;
    }
    return fallback;
}

bool ConnectionString::contains(const QString& name) const {
    for (const auto& p : m_pairs) {
        if (!p.first.compare(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString ConnectionString::toOdbc(int statementTimeoutSeconds) const {
    QString server = value(QStringLiteral("Data Source"));
    QString port;
    // "host,port" names a port; FreeTDS takes it as PORT so the host stays a plain name.
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    // The last comma splits off the port, and a comma at index 0 is not taken as a separator.
    // Example: "db1 , 1433" gives SERVER=db1 and PORT=1433. "db1\inst" has no comma and passes
    // whole, since a backslash is not special.
    if (comma > 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QStringList parts;
    parts << QStringLiteral("DRIVER={FreeTDS}")
          << QStringLiteral("SERVER=") + odbcValue(QStringLiteral("Data Source"), server);
    if (!port.isEmpty())
        parts << QStringLiteral("PORT=") + odbcValue(QStringLiteral("Data Source"), port);
    const QString database = value(QStringLiteral("Initial Catalog"));
    // DATABASE is left out when Initial Catalog is missing or empty.
    if (!database.isEmpty())
        parts << QStringLiteral("DATABASE=") + odbcValue(QStringLiteral("Initial Catalog"), database);
    // UID and PWD are always written, as "{}" when the pairs lack them.
    parts << QStringLiteral("UID=") + odbcValue(QStringLiteral("User ID"), value(QStringLiteral("User ID")))
          << QStringLiteral("PWD=") + odbcValue(QStringLiteral("Password"), value(QStringLiteral("Password")))
          << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8")
          << QStringLiteral("Timeout=%1").arg(statementTimeoutSeconds);
    return parts.join(QLatin1Char(';'));
}

} // namespace vm
