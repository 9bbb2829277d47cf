#!/usr/bin/python3
"""Writes the first day of every lunar month 1900-2099 with its leap flag, from Debian's python3-lunardate.

Run by hand (apt-get install python3-lunardate), not by CI:
    tools/lunar/make_lunar_months.py > tests/platform/calendar/data/lunar-months.txt
    tools/lunar/make_lunar_months.py --table   # the year table of platform/calendar/LunarCalendar.cpp

Each fixture line: Gregorian date, lunar year, lunar month, leap flag (1 for a leap month).
The package ends with lunar 2099; the year 2100 of the table comes from the hand-checked facts below.
"""
import datetime
import sys

from lunardate import LunarDate

# Where the package disagrees with the new moon at Beijing time, the table takes these first days (lunar year,
# month, leap) instead; the fixture keeps the package's values and the test names each disagreement.
OVERRIDES = {
    (1954, 11, False): datetime.date(1954, 11, 25),  # new moon 1954-11-25 20:30
    (1956, 11, False): datetime.date(1956, 12, 2),  # new moon 1956-12-02 16:12
    (1978, 8, False): datetime.date(1978, 9, 3),  # new moon 1978-09-03 00:09
    (2097, 7, False): datetime.date(2097, 8, 8),  # new moon within a minute of midnight: the classic value
}

# Lunar 2100: 正月初一 is 2100-02-09 and 腊月初一 is 2100-12-31; no leap month.
YEAR_2100_MONTH_DAYS = [30, 30, 29, 30, 29, 30, 29, 30, 29, 29, 30, 29]
START_2100 = datetime.date(2100, 2, 9)


def month_starts():
    rows = []
    for year in range(1900, 2100):
        for month in range(1, 13):
            for leap in (False, True):
                try:
                    d = LunarDate(year, month, 1, leap).toSolarDate()
                except ValueError:
                    continue
                rows.append((d, year, month, leap))
    rows.sort()
    return rows


def year_table(rows):
    starts = [(OVERRIDES.get((y, m, leap), d), y, m, leap) for d, y, m, leap in rows]
    starts.append((START_2100, 2100, 1, False))
    table = []
    for year in range(1900, 2100):
        info = 0
        for i, (d, y, m, leap) in enumerate(starts):
            if y != year:
                continue
            days = (starts[i + 1][0] - d).days
            if days not in (29, 30):
                raise SystemExit("month of %d days at %s" % (days, d))
            if leap:
                info |= m
                if days == 30:
                    info |= 0x10000
            elif days == 30:
                info |= 0x8000 >> (m - 1)
        table.append(info)
    info = 0
    for m, days in enumerate(YEAR_2100_MONTH_DAYS, start=1):
        if days == 30:
            info |= 0x8000 >> (m - 1)
    table.append(info)
    return table


def main():
    rows = month_starts()
    if "--table" in sys.argv:
        table = year_table(rows)
        for i in range(0, len(table), 10):
            comma = "," if i + 10 < len(table) else ""
            print("    " + ", ".join("0x%05x" % v for v in table[i:i + 10]) + comma + " // %d" % (1900 + i))
        return
    for d, y, m, leap in rows:
        print("%s %d %d %d" % (d.isoformat(), y, m, 1 if leap else 0))


if __name__ == "__main__":
    main()
