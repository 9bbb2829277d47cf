/*
 * Converts Gregorian dates from 1900-01-31 to 2100-12-31 to lunar dates and back, and names lunar
 * years, months and days. Both directions count days from firstDate, which is lunar 1900 month 1
 * day 1. They walk whole lunar years and then months through YearInfo's per-year bits, with a leap
 * month coming right after the ordinary month of the same number. Input out of range yields an
 * invalid LunarDate or QDate, zero days or an empty name.
 */
#include "platform/calendar/LunarCalendar.h"

#include <array>

namespace vm::lunar {

namespace {

// One entry per lunar year 1900-2100: bits 15..4 say whether months 1..12 have 30 days, bits 3..0 name the leap
// month (0: none), bit 16 says whether the leap month has 30 days. Written by tools/lunar/make_lunar_months.py.
constexpr std::array<int, 201> YearInfo = {
    0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2, // 1900
    0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977, // 1910
    0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970, // 1920
    0x06566, 0x0d4a0, 0x0ea50, 0x06e95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950, // 1930
    0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557, // 1940
    0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5b0, 0x14573, 0x052b0, 0x0a9a8, 0x0e950, 0x06aa0, // 1950
    0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0, // 1960
    0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b6a0, 0x195a6, // 1970
    0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570, // 1980
    0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0, // 1990
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
    0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0, // 2040
    0x14b63, 0x09370, 0x049f8, 0x04970, 0x064b0, 0x168a6, 0x0ea50, 0x06aa0, 0x1a6c4, 0x0aae0, // 2050
    0x092e0, 0x0d2e3, 0x0c960, 0x0d557, 0x0d4a0, 0x0da50, 0x05d55, 0x056a0, 0x0a6d0, 0x055d4, // 2060
    0x052d0, 0x0a9b8, 0x0a950, 0x0b4a0, 0x0b6a6, 0x0ad50, 0x055a0, 0x0aba4, 0x0a5b0, 0x052b0, // 2070
    0x0b273, 0x06930, 0x07337, 0x06aa0, 0x0ad50, 0x14b55, 0x04b60, 0x0a570, 0x054e4, 0x0d160, // 2080
    0x0e968, 0x0d520, 0x0daa0, 0x16aa6, 0x056d0, 0x04ae0, 0x0a9d4, 0x0a4d0, 0x0d150, 0x0f252, // 2090
    0x0d520                                                                                   // 2100
};

constexpr int FirstYear = 1900;
constexpr int LastYear = 2100;

// The index is not bounds-checked: callers test inTable first.
int info(int year) {
    return YearInfo[size_t(year - FirstYear)];
}

bool inTable(int year) {
    return year >= FirstYear && year <= LastYear;
}

const QString Stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString Branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString MonthNames[] = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                              QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                              QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
const QString Digits = QStringLiteral("一二三四五六七八九十");

} // namespace

QDate firstDate() {
    return QDate(1900, 1, 31);
}

QDate lastDate() {
    return QDate(2100, 12, 31);
}

// The low four bits; 0 means no leap month, which is also the answer for years outside the table.
int leapMonth(int lunarYear) {
    return inTable(lunarYear) ? info(lunarYear) & 0xf : 0;
}

int monthDays(int lunarYear, int month, bool leap) {
    if (!inTable(lunarYear) || month < 1 || month > 12)
        return 0;
    if (leap) {
        // A leap length is given only for the month the year actually repeats; any other month
        // yields 0.
        if (leapMonth(lunarYear) != month)
            return 0;
        return (info(lunarYear) & 0x10000) ? 30 : 29;
    }
    // Month 1 tests bit 15 (0x8000) and month 12 tests 0x8000 >> 11 = 0x10, bit 4; a set bit means
    // 30 days, a clear one 29.
    return (info(lunarYear) & (0x8000 >> (month - 1))) ? 30 : 29;
}

// Sums 12 ordinary months plus the leap month when there is one.
int yearDays(int lunarYear) {
    if (!inTable(lunarYear))
        return 0;
    int days = 0;
    for (int m = 1; m <= 12; ++m)
        days += monthDays(lunarYear, m);
    if (int leap = leapMonth(lunarYear))
        days += monthDays(lunarYear, leap, true);
    return days;
}

LunarDate toLunar(const QDate& date) {
    if (!date.isValid() || date < firstDate() || date > lastDate())
        return {};
    // Offset 0 is firstDate itself: 1900-01-31 gives lunar 1900, month 1, day 1, and 1900-02-01
    // gives day 2.
    qint64 offset = firstDate().daysTo(date);
    int year = FirstYear;
    while (offset >= yearDays(year)) {
        offset -= yearDays(year);
        ++year;
    }
    const int leap = leapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        const int days = monthDays(year, month);
        if (offset < days)
            return {year, month, int(offset) + 1, false};
        offset -= days;
        // The leap month is tried right after its ordinary month, so its days follow that month's.
        if (month == leap) {
            const int leapDays = monthDays(year, month, true);
            if (offset < leapDays)
                return {year, month, int(offset) + 1, true};
            offset -= leapDays;
        }
    }
    return {}; // not reached: the last date ends the table's last year
}

QDate toSolar(const LunarDate& lunar) {
    // monthDays returns 0 for a year outside the table, a month outside 1 to 12, or a leap flag on
    // a month the year does not repeat. All three are rejected here, along with a day beyond the
    // month's length.
    const int days = monthDays(lunar.year, lunar.month, lunar.leap);
    if (days == 0 || lunar.day < 1 || lunar.day > days)
        return {};
    qint64 offset = 0;
    for (int y = FirstYear; y < lunar.year; ++y)
        offset += yearDays(y);
    const int leap = leapMonth(lunar.year);
    for (int m = 1; m < lunar.month; ++m) {
        offset += monthDays(lunar.year, m);
        if (m == leap)
            offset += monthDays(lunar.year, m, true);
    }
    // The loop above stopped before this month, but a leap month follows its ordinary namesake,
    // whose days are added here.
    if (lunar.leap)
        offset += monthDays(lunar.year, lunar.month);
    return firstDate().addDays(offset + lunar.day - 1);
}

QString yearName(int cycle) {
    // Folds any cycle, negative too, into 0..59: -1 gives 59, stem 9 and branch 11, so 癸亥年.
    const int i = ((cycle % 60) + 60) % 60;
    return QString(Stems.at(i % 10)) + Branches.at(i % 12) + QStringLiteral("年");
}

QString monthName(int month, bool leap) {
    if (month < 1 || month > 12)
        return {};
    return (leap ? QStringLiteral("闰") : QString()) + MonthNames[month - 1] + QStringLiteral("月");
}

QString dayName(int day) {
    if (day < 1 || day > 30)
        return {};
    // Days 1 to 10 take 初 (10 gives 初十), 11 to 19 take 十 (15 gives 十五), and 21 to 29 take 廿 (25
    // gives 廿五).
    if (day <= 10)
        return QStringLiteral("初") + Digits.at(day - 1);
    if (day < 20)
        return QStringLiteral("十") + Digits.at(day - 11);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + Digits.at(day - 21);
    return QStringLiteral("三十");
}

QString fullName(const QDate& date) {
    const LunarDate l = toLunar(date);
    if (!l.isValid())
        return {};
    // For 1900-01-31 the cycle is 36, giving stem 6 and branch 0, so the result is 庚子年正月初一.
    return yearName(l.year - 1864) + monthName(l.month, l.leap) + dayName(l.day);
}

} // namespace vm::lunar
