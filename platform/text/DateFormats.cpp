/*
 * Formats dates and times into the fixed forms of DateFormats.h and reads them back. For years 1
 * to 9999, the digits are written straight into a string of known length. Other years, and every
 * long date, go through QDate::toString with the format constants. Parsing first tries a
 * fixed-position reader for the bare ten-character date. Only then does it try the regular
 * expression, which also takes single-digit months and days, surrounding blanks and an optional
 * time. An invalid date or time gives an empty string or a null QDateTime.
 */
#include "platform/text/DateFormats.h"

#include <QRegularExpression>

namespace vm::DateFormats {

namespace {

// The digits of "yyyy-MM-dd" and "HH:mm:ss" put down directly: QDate::toString goes through the locale and the
// calendar, which counts when every row of a long import carries dates.
void putDigits(QChar*& out, int value, int width) {
    // Digits are written from the right, so a shorter value is padded with zeros (7 at width 2
    // gives "07") and a longer one loses its leading digits.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

// Only years in this range fit four digits; a year such as 12345, or one below 1, would be cut or
// garbled by putDigits, so those take the toString path instead.
bool plainYear(const QDate& date) {
    return date.year() >= 1 && date.year() <= 9999;
}

QString plainDate(const QDate& date, const QTime* time) {
    // The length is 19 characters for "yyyy-MM-dd HH:mm:ss", or 10 without a time; every character
    // is overwritten below before the string is returned.
    QString text(time ? 19 : 10, Qt::Uninitialized);
    QChar* out = text.data();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    putDigits(out, year, 4);
    *out++ = u'-';
    putDigits(out, month, 2);
    *out++ = u'-';
    putDigits(out, day, 2);
    if (time) {
        *out++ = u' ';
        putDigits(out, time->hour(), 2);
        *out++ = u':';
        putDigits(out, time->minute(), 2);
        *out++ = u':';
        putDigits(out, time->second(), 2);
    }
    return text;
}

} // namespace

QString formatDate(const QDate& date) {
    if (date.isValid() && plainYear(date))
        return plainDate(date, nullptr);
    return date.isValid() ? date.toString(ShortDate) : QString();
}

QString formatLongDate(const QDate& date) {
    return date.isValid() ? date.toString(LongDate) : QString();
}

QString formatTime(const QTime& time) {
    if (!time.isValid())
        return QString();
    QString text(8, Qt::Uninitialized);
    QChar* out = text.data();
    putDigits(out, time.hour(), 2);
    *out++ = u':';
    putDigits(out, time.minute(), 2);
    *out++ = u':';
    putDigits(out, time.second(), 2);
    return text;
}

QString formatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return QString();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return plainYear(date) ? plainDate(date, &time) : dateTime.toString(DateTime);
}

namespace {

int digitAt(const QString& text, int i) {
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

bool dateSeparator(QChar c) {
    return c == u'-' || c == u'/' || c == u'.';
}

// "yyyy-MM-dd" in ASCII digits, by far the most common form, read without the expression (which reads it the
// same); false for any other text.
bool plainDateText(const QString& text, QDate* date) {
    // Each separator may be "-", "/" or ".", independently, as in the expression; a shorter form
    // such as "2024-3-5" fails the length test and goes on to the expression.
    if (text.size() != 10 || !dateSeparator(text[4]) || !dateSeparator(text[7]))
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int widths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < widths[p]; ++i) {
            const int d = digitAt(text, starts[p] + i);
            if (d < 0)
                return false;
            parts[p] = parts[p] * 10 + d;
        }
    }
    *date = QDate(parts[0], parts[1], parts[2]);
    // This is true even for a date that does not exist, such as "2023-02-30"; the caller then
    // returns a null value without trying the expression.
    return true;
}

} // namespace

QDateTime parseDateTime(const QString& text, Qt::TimeSpec zone) {
    if (QDate date; plainDateText(text, &date))
        return date.isValid() ? QDateTime(date, QTime(0, 0, 0), zone) : QDateTime();
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        // Seconds are optional, so "2024-03-05 8:07" reads as 08:07:00; an hour of 24 makes the
        // time invalid and the whole result null.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time, zone);
}

QDate parseDate(const QString& text) {
    // This goes through local time; a text whose time part is invalid gives a null date even when
    // its date part is sound.
    return parseDateTime(text).date();
}

} // namespace vm::DateFormats
