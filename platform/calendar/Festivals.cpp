/*
 * Names a date for a calendar cell from its lunar day, the Gregorian festival table and the solar
 * terms. dayLine falls back from the festival to the solar term, then to the lunar month or day
 * name.
 */
#include "platform/calendar/Festivals.h"

#include "platform/calendar/LunarCalendar.h"
#include "platform/calendar/SolarTerms.h"

namespace vm::festivals {

namespace {

struct Fixed {
    int month, day;
    const char* name;
};

constexpr Fixed Lunar[] = {{1, 1, "春节"},  {1, 15, "元宵"}, {5, 5, "端午"}, {7, 7, "七夕"},
                           {8, 15, "中秋"}, {9, 9, "重阳"},  {12, 8, "腊八"}};

constexpr Fixed Gregorian[] = {{1, 1, "元旦"},    {3, 8, "妇女节"}, {3, 12, "植树节"}, {5, 1, "劳动节"},
                               {5, 4, "青年节"},  {6, 1, "儿童节"}, {7, 1, "建党节"},  {8, 1, "建军节"},
                               {9, 10, "教师节"}, {10, 1, "国庆节"}};

// If no entry of Lunar matches, the last day of 腊月 is 除夕; monthDays makes that 12/29 in a short 腊月
// and 12/30 in a long one.
QString lunarFestival(const QDate& date) {
    const lunar::LunarDate l = lunar::toLunar(date);
    // Dates outside the lunar table, and days of a leap month, get no lunar festival.
    if (!l.isValid() || l.leap)
        return {};
    for (const Fixed& f : Lunar) {
        if (f.month == l.month && f.day == l.day)
            return QString::fromUtf8(f.name);
    }
    // The last day of 腊月 is the eve of the next year's first day.
    if (l.month == 12 && l.day == lunar::monthDays(l.year, 12))
        return QStringLiteral("除夕");
    return {};
}

} // namespace

QString festival(const QDate& date) {
    if (!date.isValid())
        return {};
    // Lunar names are tried first, so a day that is both a lunar and a Gregorian festival shows
    // the lunar one.
    QString name = lunarFestival(date);
    if (!name.isEmpty())
        return name;
    for (const Fixed& f : Gregorian) {
        if (f.month == date.month() && f.day == date.day())
            return QString::fromUtf8(f.name);
    }
    return {};
}

QString dayLine(const QDate& date) {
    QString line = festival(date);
    if (!line.isEmpty())
        return line;
    // An empty term name means no term falls on the date, and the lunar names are tried next.
    line = solarterms::name(solarterms::termOn(date));
    if (!line.isEmpty())
        return line;
    const lunar::LunarDate l = lunar::toLunar(date);
    if (!l.isValid())
        return {};
    // The first of a lunar month shows the month's name, e.g. 正月, or 闰四月 for a leap month; other
    // days show the day's name, e.g. 十五.
    return l.day == 1 ? lunar::monthName(l.month, l.leap) : lunar::dayName(l.day);
}

} // namespace vm::festivals
