#include "platform/text/DateFormats.h"

#include <QRegularExpression>

namespace vm::DateFormats {

QString formatDate(const QDate& date) {
    return date.isValid() ? date.toString(ShortDate) : QString();
}

QString formatLongDate(const QDate& date) {
    return date.isValid() ? date.toString(LongDate) : QString();
}

QString formatTime(const QTime& time) {
    return time.isValid() ? time.toString(Time) : QString();
}

QString formatDateTime(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(DateTime) : QString();
}

QDateTime parseDateTime(const QString& text) {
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
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

QDate parseDate(const QString& text) {
    return parseDateTime(text).date();
}

} // namespace vm::DateFormats
