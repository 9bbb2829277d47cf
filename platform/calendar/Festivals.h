#pragma once

#include <QDate>
#include <QString>

namespace vm::festivals {

// The festival of a date: the lunar ones (春节, 元宵, 端午, 七夕, 中秋, 重阳, 腊八, 除夕) before the Gregorian ones
// (元旦, 劳动节, 国庆节, ...); empty for none. Lunar festivals fall only in ordinary months, never in a leap month.
QString festival(const QDate& date);

// What a day's cell shows under its number: the festival, else the solar term, else the lunar month's name on its
// first day, else the lunar day's name; outside the lunar table only a Gregorian festival or a solar term.
QString dayLine(const QDate& date);

} // namespace vm::festivals
