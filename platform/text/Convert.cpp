/*
 * Parses whole numbers: an optional sign, then decimal digits or hex after "$" or "0x". toInt
 * throws ConvertError on bad text, toIntDef returns the fallback instead, and toBool also accepts
 * true or false in any letter case.
 */
#include "platform/text/Convert.h"

namespace vm {

namespace {
bool parseInt(const QString& text, int& value) {
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.isEmpty())
        return false;
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    // Only digits, plus hex letters for base 16, get past this check. Spaces, a second sign or
    // other characters are rejected before toLongLong ever sees the text.
    for (QChar c : t) {
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))))
            return false;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    // The range check comes after the sign is applied, so "-$80000000" gives INT_MIN while
    // "$80000000" fails.
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}
} // namespace

int toInt(const QString& text) {
    int value = 0;
    if (!parseInt(text, value))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int toIntDef(const QString& text, int fallback) {
    int value = 0;
    return parseInt(text, value) ? value : fallback;
}

bool toBool(const QString& text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    int value = 0;
    // Any number that parses counts: "2" is true and "0" is false.
    if (parseInt(text, value))
        return value != 0;
    throw ConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

} // namespace vm
