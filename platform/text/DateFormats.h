#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The program's date and time formats, the same in every program of the system.
namespace vm::DateFormats {

inline constexpr char DateSeparator = '-';
inline constexpr char TimeSeparator = ':';
inline const QString ShortDate = QStringLiteral("yyyy-MM-dd");
inline const QString LongDate = QStringLiteral("yyyy'年'M'月'd'日'");
inline const QString Time = QStringLiteral("HH:mm:ss");
inline const QString DateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString formatDate(const QDate& date);
QString formatLongDate(const QDate& date);
QString formatTime(const QTime& time);
QString formatDateTime(const QDateTime& dateTime);

// Accepts "yyyy-MM-dd", with or without a time part, and the single-digit forms "yyyy-M-d".
QDate parseDate(const QString& text);
// In UTC the value names the same wall-clock digits without asking the time zone (for many values in a row).
QDateTime parseDateTime(const QString& text, Qt::TimeSpec zone = Qt::LocalTime);

} // namespace vm::DateFormats
