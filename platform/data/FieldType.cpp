/*
 * Maps a declared SQL column type to a FieldType by keyword tests on its trimmed, lower-cased
 * text, in an order where earlier tests win. The first number after a parenthesis is taken as the
 * size. fieldTypeFromDeclared caches each result per thread.
 */
#include "platform/data/FieldType.h"

#include <QHash>
#include <QRegularExpression>

namespace vm {

namespace {

FieldType typeOf(const QString& declared, int* size) {
    const QString t = declared.trimmed().toLower();
    if (size) {
        // E.g. "Decimal(10,2)" gives size 10 and then Float; "nvarchar(max)" has no digits, so
        // size 0.
        static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)"));
        const auto m = length.match(t);
        *size = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // Date-time names come before "date", which they also start with.
    if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("smalldatetime")) ||
        t.startsWith(QLatin1String("timestamp")))
        return FieldType::DateTime;
    if (t.startsWith(QLatin1String("date")))
        return FieldType::Date;
    // Any name containing "int" is Integer ("bigint", "smallint", "tinyint"), tested before the
    // Float keywords.
    if (t.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (t.startsWith(QLatin1String("bit")) || t.startsWith(QLatin1String("bool")))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("float")) || t.contains(QLatin1String("doub")) ||
        t.contains(QLatin1String("dec")) || t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("money")))
        return FieldType::Float;
    if (t.contains(QLatin1String("blob")) || t.startsWith(QLatin1String("image")) ||
        t.contains(QLatin1String("binary")))
        return FieldType::Blob;
    // Only the exact names "text" and "ntext", or a "(max)" length, give Memo; "varbinary(max)"
    // was already taken as Blob.
    if (t == QLatin1String("text") || t == QLatin1String("ntext") || t.contains(QLatin1String("(max)")))
        return FieldType::Memo;
    return FieldType::Text;
}

} // namespace

// Every statement read asks this for each of its columns, and a database declares few distinct types.
FieldType fieldTypeFromDeclared(const QString& declared, int* size) {
    // Keyed by the declared text as given, before trimming and lower-casing, so "INT" and "int"
    // are cached apart; thread_local needs no lock.
    thread_local QHash<QString, std::pair<FieldType, int>> known;
    auto it = known.constFind(declared);
    if (it == known.constEnd()) {
        int length = 0;
        const FieldType type = typeOf(declared, &length);
        it = known.insert(declared, {type, length});
    }
    if (size)
        *size = it->second;
    return it->first;
}

} // namespace vm
