#pragma once

#include <QDate>
#include <QString>

// The Chinese lunar calendar from our own table of lunar years 1900-2100 (Beijing time).
namespace vm::lunar {

struct LunarDate {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-30
    bool leap = false;
    bool isValid() const { return year != 0; }
    bool operator==(const LunarDate&) const = default;
};

// First and last Gregorian day the table covers (lunar 1900-01-01 to the end of 2100).
QDate firstDate();
QDate lastDate();

// Zeros outside firstDate() .. lastDate().
LunarDate toLunar(const QDate& date);
// The Gregorian date of a lunar date; invalid when there is no such day in the table.
QDate toSolar(const LunarDate& lunar);

// 0 when the year has none.
int leapMonth(int lunarYear);
// Days of a month (29 or 30); 0 when the year has no such month.
int monthDays(int lunarYear, int month, bool leap = false);
int yearDays(int lunarYear);

// "甲辰年" for cycle = lunar year - 1864 (any integer, taken modulo 60).
QString yearName(int cycle);
// "正月" .. "十月", "冬月", "腊月", with "闰" before a leap month; empty outside 1-12.
QString monthName(int month, bool leap = false);
// "初一" .. "初十", "十一" .. "二十", "廿一" .. "廿九", "三十"; empty outside 1-30.
QString dayName(int day);
// Year, month and day names run together ("甲辰年正月初一"); empty outside the table.
QString fullName(const QDate& date);

} // namespace vm::lunar
