/*
 * Checks the lunar calendar, solar terms and day labels against a month-start fixture file,
 * hand-checked dates, published solar-term times and a day-by-day walk of the whole table. The
 * walk relies on toLunar and toSolar being inverses on every date from firstDate to lastDate, and
 * on leapMonth naming the one repeated month of a lunar year, or 0 when there is none. MonthKey
 * identifies a lunar month in the fixture, in packageDisagreements and in nextMonth. The same
 * disagreement entries also become rows of handChecked, so each first day that is overridden is
 * checked directly as well.
 */
#include "platform/calendar/Festivals.h"
#include "platform/calendar/LunarCalendar.h"
#include "platform/calendar/SolarTerms.h"

#include <QFile>
#include <QHash>
#include <QTest>

using vm::lunar::LunarDate;

namespace {

// Identifies one lunar month; leap is true only for the repeated month that follows the ordinary
// month with the same number.
struct MonthKey {
    int year, month;
    bool leap;
    bool operator==(const MonthKey&) const = default;
};
// Lets MonthKey be a QHash key. All three fields are mixed in, so a leap month and the ordinary
// month it repeats hash as different keys.
size_t qHash(const MonthKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.year, k.month, k.leap);
}

// First days where the fixture (python3-lunardate) is not what we show, with the reason.
const QHash<MonthKey, QDate>& packageDisagreements() {
    // Built once on the first call and shared by fixtureMonthStarts and handChecked_data; each
    // value is the first day this calendar shows for that month.
    static const QHash<MonthKey, QDate> d = {
        {{1954, 11, false}, QDate(1954, 11, 25)}, // new moon 1954-11-25 20:30 Beijing; the package says 11-26
        {{1956, 11, false}, QDate(1956, 12, 2)},  // new moon 1956-12-02 16:12; the package says 12-03
        {{1978, 8, false}, QDate(1978, 9, 3)},    // new moon 1978-09-03 00:09; the package says 09-02
        {{2097, 7, false}, QDate(2097, 8, 8)},    // new moon within a minute of midnight; the package says 08-07
    };
    return d;
}

// The lunar month that follows (year, month, leap).
MonthKey nextMonth(const MonthKey& m) {
    // Only an ordinary month can be followed by its leap twin. For example, 1987 month 6
    // (leapMonth(1987) is 6) is followed by leap 6, and leap 6 is followed by month 7. A leap
    // month 12 or an ordinary month 12 with no leap after it leads to month 1 of the next year.
    if (!m.leap && vm::lunar::leapMonth(m.year) == m.month)
        return {m.year, m.month, true};
    if (m.month == 12)
        return {m.year + 1, 1, false};
    return {m.year, m.month + 1, false};
}

} // namespace

class TestLunarCalendar : public QObject {
    Q_OBJECT
private slots:
    void fixtureMonthStarts();
    void everyDayFollowsTheDayBefore();
    void outsideTheTable_data();
    void outsideTheTable();
    void handChecked_data();
    void handChecked();
    void names_data();
    void names();
    void solarTerms_data();
    void solarTerms();
    void everyYearHasEachTermOnce();
    void dayLine_data();
    void dayLine();
};

// Each fixture line is "ISO-date year month leap", with leap written as 1 or 0. Every row is
// checked in both directions, from the solar date to the lunar first day and back.
void TestLunarCalendar::fixtureMonthStarts() {
    QFile file(QStringLiteral(VM_SOURCE_DIR "/tests/platform/calendar/data/lunar-months.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    int disagreements = 0;
    while (!file.atEnd()) {
        // trimmed drops the line end before the split, so a line with a trailing blank or two
        // spaces in a row yields a fifth column and fails the size check.
        const QList<QByteArray> cols = file.readLine().trimmed().split(' ');
        QCOMPARE(cols.size(), 4);
        QDate date = QDate::fromString(QString::fromLatin1(cols[0]), Qt::ISODate);
        const MonthKey key{cols[1].toInt(), cols[2].toInt(), cols[3] == "1"};
        // A month this calendar places differently from the fixture takes its first day from the
        // override map, and only that row is counted as a disagreement.
        if (packageDisagreements().contains(key)) {
            date = packageDisagreements().value(key);
            ++disagreements;
        }
        const LunarDate expected{key.year, key.month, 1, key.leap};
        QVERIFY2(vm::lunar::toLunar(date) == expected, qPrintable(date.toString(Qt::ISODate)));
        QCOMPARE(vm::lunar::toSolar(expected), date);
        ++rows;
    }
    // Ties the number of replaced rows to the number of entries, so an entry whose month never
    // appears in the file shows up here.
    QCOMPARE(disagreements, packageDisagreements().size());
    // Every month of 1900-2099: 12 a year and one more in each leap year.
    int months = 0;
    // For example, a year whose leapMonth is non-zero adds 13 rows and any other year adds 12.
    // Together with the row count this means the file must hold exactly one row per month of lunar
    // 1900 to 2099.
    for (int y = 1900; y < 2100; ++y)
        months += vm::lunar::leapMonth(y) ? 13 : 12;
    QCOMPARE(rows, months);
}

// Walks every date of the table and checks that each lunar date is either the next day of the same
// month or day 1 of nextMonth.
void TestLunarCalendar::everyDayFollowsTheDayBefore() {
    const QDate first = vm::lunar::firstDate();
    const QDate last = vm::lunar::lastDate();
    QCOMPARE(vm::lunar::toLunar(first), (LunarDate{1900, 1, 1, false}));
    LunarDate prev = vm::lunar::toLunar(first);
    // Both counters start at 1 because the first date is already day 1 of the first month of lunar
    // 1900.
    int monthLength = 1;
    int monthsInYear = 1;
    for (QDate d = first.addDays(1); d <= last; d = d.addDays(1)) {
        const LunarDate l = vm::lunar::toLunar(d);
        // Any step other than day plus one must land on day 1 of the following month, and the
        // month that just ended must have had 29 or 30 days.
        if (l.day == prev.day + 1) {
            QVERIFY2(l.year == prev.year && l.month == prev.month && l.leap == prev.leap, qPrintable(d.toString()));
            ++monthLength;
        } else {
            const MonthKey next = nextMonth({prev.year, prev.month, prev.leap});
            QVERIFY2(l == (LunarDate{next.year, next.month, 1, next.leap}), qPrintable(d.toString(Qt::ISODate)));
            QVERIFY2(monthLength == 29 || monthLength == 30, qPrintable(d.toString(Qt::ISODate)));
            // When the lunar year changes, the year that just closed must have had 13 months if it
            // has a leap month and 12 otherwise. The counter is reset to 0 so that the ++ below
            // counts the new month 1.
            if (next.year != prev.year) {
                QVERIFY2(monthsInYear == (vm::lunar::leapMonth(prev.year) ? 13 : 12), qPrintable(d.toString()));
                monthsInYear = 0;
            }
            monthLength = 1;
            ++monthsInYear;
        }
        // Converting each lunar date back must give the same solar date, so no two solar days map
        // to one lunar date.
        QCOMPARE(vm::lunar::toSolar(l), d);
        prev = l;
    }
    // The table ends on the first day of lunar 2100's twelfth month, which handChecked pins to
    // 2100-12-31.
    QCOMPARE(prev, (LunarDate{2100, 12, 1, false}));
}

// The table starts on 1900-01-31 and ends on 2100-12-31, so each row lies just outside it, far
// beyond it, or is not a valid date at all.
void TestLunarCalendar::outsideTheTable_data() {
    QTest::addColumn<QDate>("date");
    QTest::newRow("day before") << QDate(1900, 1, 30);
    QTest::newRow("day after") << QDate(2101, 1, 1);
    QTest::newRow("far future") << QDate(9999, 12, 31);
    QTest::newRow("invalid") << QDate();
}

// Out of range, toLunar gives a default LunarDate rather than a nearby date, and fullName gives an
// empty string.
void TestLunarCalendar::outsideTheTable() {
    QFETCH(QDate, date);
    QCOMPARE(vm::lunar::toLunar(date), LunarDate());
    QVERIFY(vm::lunar::fullName(date).isEmpty());
}

// The rows cover both ends of the table, a leap month and the month after it, a Spring Festival
// eve that closes a 29-day month, and a month start decided by a new moon close to midnight.
void TestLunarCalendar::handChecked_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    QTest::newRow("table start") << QDate(1900, 1, 31) << 1900 << 1 << 1 << false;
    QTest::newRow("spring festival 2024") << QDate(2024, 2, 10) << 2024 << 1 << 1 << false;
    // A widespread converter puts these a day or a month off.
    QTest::newRow("spring festival 2027") << QDate(2027, 2, 6) << 2027 << 1 << 1 << false;
    QTest::newRow("eve of 2027") << QDate(2027, 2, 5) << 2026 << 12 << 29 << false;
    QTest::newRow("spring festival 2030") << QDate(2030, 2, 3) << 2030 << 1 << 1 << false;
    QTest::newRow("1987 leap sixth month") << QDate(1987, 7, 26) << 1987 << 6 << 1 << true;
    QTest::newRow("1987 seventh month") << QDate(1987, 8, 24) << 1987 << 7 << 1 << false;
    // python3-lunardate ends in lunar 2099 and wraps round after 2100-02-08.
    QTest::newRow("lunar 2100 starts") << QDate(2100, 2, 9) << 2100 << 1 << 1 << false;
    QTest::newRow("table end") << QDate(2100, 12, 31) << 2100 << 12 << 1 << false;
    // Sources disagree; the new moon falls a second before midnight: the ninth month starts on the 28th.
    QTest::newRow("2057 ninth month") << QDate(2057, 9, 28) << 2057 << 9 << 1 << false;
    QTest::newRow("2057 eighth month ends") << QDate(2057, 9, 27) << 2057 << 8 << 29 << false;
    // Each override also becomes a row of its own, with day 1 expected on the date this calendar
    // uses for that month.
    for (auto it = packageDisagreements().cbegin(); it != packageDisagreements().cend(); ++it)
        QTest::addRow("package differs %s", qPrintable(it.value().toString(Qt::ISODate)))
            << it.value() << it.key().year << it.key().month << 1 << it.key().leap;
}

void TestLunarCalendar::handChecked() {
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    QCOMPARE(vm::lunar::toLunar(date), (LunarDate{year, month, day, leap}));
}

// The last rows check how the day name changes form across the 10/11 and 20/21 boundaries. A date
// in a leap month carries the leap mark before its month name.
void TestLunarCalendar::names_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("first day") << QDate(1900, 1, 31) << QStringLiteral("庚子年正月初一");
    QTest::newRow("cycle start") << QDate(1984, 2, 2) << QStringLiteral("甲子年正月初一");
    QTest::newRow("2024") << QDate(2024, 2, 10) << QStringLiteral("甲辰年正月初一");
    QTest::newRow("before the new year") << QDate(2024, 2, 9) << QStringLiteral("癸卯年腊月三十");
    QTest::newRow("leap month") << QDate(1987, 8, 1) << QStringLiteral("丁卯年闰六月初七");
    QTest::newRow("eleventh month") << QDate(2024, 12, 1) << QStringLiteral("甲辰年冬月初一");
    QTest::newRow("tenth day") << QDate(2024, 2, 19) << QStringLiteral("甲辰年正月初十");
    QTest::newRow("eleventh day") << QDate(2024, 2, 20) << QStringLiteral("甲辰年正月十一");
    QTest::newRow("twentieth day") << QDate(2024, 2, 29) << QStringLiteral("甲辰年正月二十");
    QTest::newRow("twenty-first day") << QDate(2024, 3, 1) << QStringLiteral("甲辰年正月廿一");
    QTest::newRow("last day") << QDate(2100, 12, 31) << QStringLiteral("庚申年腊月初一");
}

void TestLunarCalendar::names() {
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(vm::lunar::fullName(date), name);
}

// Term index i runs from 0 to 23 in calendar order. A published entry with only a date is checked
// by its day alone; one with a time must also match that time within 90 seconds.
void TestLunarCalendar::solarTerms_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("published"); // Beijing time; a date alone where only the day was checked

    // Takes a reference to an array of exactly 24 strings, so a year list with a term missing or
    // extra does not compile. Each row is named by the year and the term's name.
    const auto add = [](int year, const char* const(&times)[24]) {
        for (int i = 0; i < 24; ++i)
            QTest::addRow("%d %s", year, qPrintable(vm::solarterms::name(i))) << year << i << QString(times[i]);
    };
    const char* const y2024[24] = {"2024-01-06 04:49", "2024-01-20 22:07", "2024-02-04 16:27", "2024-02-19 12:13",
                                   "2024-03-05 10:23", "2024-03-20 11:06", "2024-04-04 15:02", "2024-04-19 22:00",
                                   "2024-05-05 08:10", "2024-05-20 21:00", "2024-06-05 12:10", "2024-06-21 04:51",
                                   "2024-07-06 22:20", "2024-07-22 15:44", "2024-08-07 08:09", "2024-08-22 22:55",
                                   "2024-09-07 11:11", "2024-09-22 20:44", "2024-10-08 03:00", "2024-10-23 06:15",
                                   "2024-11-07 06:20", "2024-11-22 03:56", "2024-12-06 23:17", "2024-12-21 17:21"};
    const char* const y2025[24] = {"2025-01-05 10:33", "2025-01-20 04:00", "2025-02-03 22:10", "2025-02-18 18:07",
                                   "2025-03-05 16:07", "2025-03-20 17:01", "2025-04-04 20:48", "2025-04-20 03:56",
                                   "2025-05-05 13:57", "2025-05-21 02:55", "2025-06-05",       "2025-06-21 10:42",
                                   "2025-07-07 04:05", "2025-07-22 21:29", "2025-08-07 13:51", "2025-08-23 04:34",
                                   "2025-09-07 16:52", "2025-09-23 02:19", "2025-10-08 08:41", "2025-10-23 11:51",
                                   "2025-11-07 12:04", "2025-11-22 09:36", "2025-12-07",       "2025-12-21 23:03"};
    add(2024, y2024);
    add(2025, y2025);
    // The terms nearest midnight decide the day they are drawn on.
    QTest::newRow("winter solstice 2021, 23:59") << 2021 << 23 << QStringLiteral("2021-12-21 23:59");
    // These four terms fall within seconds of midnight, so only their day is given. Computing them
    // a few seconds off would move the term to another day.
    QTest::newRow("rain water 1923, 23:59:56") << 1923 << 3 << QStringLiteral("1923-02-19");
    QTest::newRow("great cold 1979, 00:00:01") << 1979 << 1 << QStringLiteral("1979-01-21");
    QTest::newRow("winter solstice 1951, 00:00:04") << 1951 << 23 << QStringLiteral("1951-12-23");
}

// The computed moment must fall on the published day, and termOn must map that day back to the
// same index.
void TestLunarCalendar::solarTerms() {
    QFETCH(int, year);
    QFETCH(int, index);
    QFETCH(QString, published);
    const QDateTime computed = vm::solarterms::moment(year, index);
    const QDate day = QDate::fromString(published.left(10), Qt::ISODate);
    QCOMPARE(computed.date(), day);
    QCOMPARE(vm::solarterms::termOn(day), index);
    if (published.size() > 10) {
        const QDateTime when = QDateTime::fromString(published, QStringLiteral("yyyy-MM-dd HH:mm"));
        // The computed time is rebuilt from its bare date and time, so it is compared by its
        // wall-clock reading in the same way that fromString reads the published text.
        const QDateTime local(computed.date(), computed.time());
        QVERIFY2(qAbs(local.secsTo(when)) <= 90, qPrintable(computed.toString(Qt::ISODate)));
    }
}

// Checks every year of the table: each term falls in that year, and term i falls in month i / 2 +
// 1 (for example 0 and 1 in January, 23 in December). Each term follows the one before by 13 to 17
// days.
void TestLunarCalendar::everyYearHasEachTermOnce() {
    for (int year = 1900; year <= 2100; ++year) {
        QDate prev;
        for (int i = 0; i < 24; ++i) {
            const QDate d = vm::solarterms::moment(year, i).date();
            // The first term has no predecessor, so its gap is taken as 15, which passes the
            // 13-to-17 check.
            const qint64 gap = prev.isValid() ? prev.daysTo(d) : 15;
            QVERIFY2(d.year() == year && d.month() == i / 2 + 1 && gap >= 13 && gap <= 17,
                     qPrintable(QStringLiteral("%1 %2").arg(year).arg(i)));
            QCOMPARE(vm::solarterms::termOn(d), i);
            prev = d;
        }
    }
}

// A Gregorian or lunar festival, a solar term, the month name on day 1 and the plain day name are
// all expected here. Beyond the lunar table only Gregorian festivals remain, and any other day
// gives an empty line.
void TestLunarCalendar::dayLine_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("line");
    QTest::newRow("spring festival over a Gregorian one") << QDate(2027, 2, 6) << QStringLiteral("春节");
    QTest::newRow("lantern") << QDate(2024, 2, 24) << QStringLiteral("元宵");
    QTest::newRow("dragon boat") << QDate(2024, 6, 10) << QStringLiteral("端午");
    QTest::newRow("double seventh") << QDate(2024, 8, 10) << QStringLiteral("七夕");
    QTest::newRow("mid-autumn") << QDate(2024, 9, 17) << QStringLiteral("中秋");
    QTest::newRow("double ninth") << QDate(2024, 10, 11) << QStringLiteral("重阳");
    QTest::newRow("laba") << QDate(2025, 1, 7) << QStringLiteral("腊八");
    QTest::newRow("eve after a 30-day month") << QDate(2024, 2, 9) << QStringLiteral("除夕");
    QTest::newRow("eve after a 29-day month") << QDate(2027, 2, 5) << QStringLiteral("除夕");
    // Spring Festival eve is the last day of the twelfth month, so a 29th is only the eve when the
    // month has 29 days. Here the month has 30 days, and the day shows its plain name.
    QTest::newRow("twelfth month's 29th of 30") << QDate(2024, 2, 8) << QStringLiteral("廿九");
    QTest::newRow("new year's day") << QDate(2024, 1, 1) << QStringLiteral("元旦");
    QTest::newRow("labour day") << QDate(2024, 5, 1) << QStringLiteral("劳动节");
    QTest::newRow("national day") << QDate(2024, 10, 1) << QStringLiteral("国庆节");
    QTest::newRow("solar term") << QDate(2024, 4, 4) << QStringLiteral("清明");
    QTest::newRow("first of a month") << QDate(2024, 12, 1) << QStringLiteral("冬月");
    QTest::newRow("first of a leap month") << QDate(2023, 3, 22) << QStringLiteral("闰二月");
    // A leap month repeats no festival.
    QTest::newRow("leap fifth month's 5th") << QDate(2009, 6, 27) << QStringLiteral("初五");
    QTest::newRow("plain day") << QDate(2024, 3, 1) << QStringLiteral("廿一");
    QTest::newRow("outside: Gregorian festival") << QDate(2101, 10, 1) << QStringLiteral("国庆节");
    QTest::newRow("outside: plain day") << QDate(2101, 10, 2) << QString();
}

void TestLunarCalendar::dayLine() {
    QFETCH(QDate, date);
    QFETCH(QString, line);
    QCOMPARE(vm::festivals::dayLine(date), line);
}

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "TestLunarCalendar.moc"
