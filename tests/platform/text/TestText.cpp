/*
 * Data-driven checks of the text helpers. They cover GBK byte length, conversion both ways and
 * cutting to a byte limit without splitting a character, plus the number and bool conversions and
 * the date formatting and parsing in vm::DateFormats. Each _data slot fills a table whose rows
 * QTest feeds, column by column through QFETCH, to the slot of the same name. The cut tests check
 * leftGbk on strings and cutGbk on bytes against the same expected text, and one loop checks every
 * limit, not only the listed rows.
 */
#include "platform/text/Convert.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Gbk.h"

#include <QTest>

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void byteLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // Each CJK character counts two bytes and each ASCII letter one: 2 + 2 + 3 = 7.
        QTest::newRow("mixed") << QStringLiteral("张三abc") << 7;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("full-width comma") << QStringLiteral("，") << 2;
        QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    }
    void byteLength() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(vm::gbkLength(text), bytes);
        // Every row must also survive a round trip through GBK unchanged.
        QCOMPARE(vm::fromGbk(vm::toGbk(text)), text);
    }

    void cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        // With limit 3, 张 takes bytes 1–2 and 三 would need bytes 3–4, so only 张 fits.
        QTest::newRow("inside second char") << QStringLiteral("张三abc") << 3 << QStringLiteral("张");
        QTest::newRow("on boundary") << QStringLiteral("张三abc") << 4 << QStringLiteral("张三");
        QTest::newRow("after ascii") << QStringLiteral("a张") << 2 << QStringLiteral("a");
        QTest::newRow("whole") << QStringLiteral("a张") << 3 << QStringLiteral("a张");
        QTest::newRow("zero") << QStringLiteral("a张") << 0 << QString();
        // One byte cannot hold a two-byte character, so the result is empty rather than a broken
        // byte.
        QTest::newRow("one byte of a char") << QStringLiteral("张") << 1 << QString();
    }
    void cut() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(vm::leftGbk(text, limit), expected);
        const QByteArray cut = vm::cutGbk(vm::toGbk(text), limit);
        // cutGbk may return fewer bytes than the limit when the boundary falls inside a character.
        QVERIFY(cut.size() <= limit);
        QCOMPARE(vm::fromGbk(cut), expected);
    }

    // Characters GBK lacks (each written as one "?", one byte) and those it has are kept as they are, not through
    // GBK and back; each counts for the bytes gbkLength counts it for, and one that does not fit whole is left out.
    void cutKeepsCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        // An unpaired high surrogate sits between ASCII letters; the rows below count it as one
        // byte.
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b张");
        QTest::newRow("sharp s fits") << QStringLiteral("Straße") << 5 << QStringLiteral("Straß");
        // Each ß counts one byte, so limit 3 keeps three of them.
        QTest::newRow("sharp s, one byte") << QStringLiteral("ßßßß") << 3 << QStringLiteral("ßßß");
        QTest::newRow("sharp s, then CJK straddling") << QStringLiteral("Straße张") << 7 << QStringLiteral("Straße");
        // € counts one byte, so €100 is four bytes, and 元 would need two more than the one left.
        QTest::newRow("euro, one byte in code page 936") << QStringLiteral("€100元") << 5 << QStringLiteral("€100");
        QTest::newRow("euro, then CJK") << QStringLiteral("€元元") << 3 << QStringLiteral("€元");
        // The emoji is two QChars but counts one byte, so a plus the emoji fill the limit of 2.
        QTest::newRow("emoji kept") << QStringLiteral("a😀b张") << 2 << QStringLiteral("a😀");
        QTest::newRow("emoji, then CJK straddling") << QStringLiteral("a😀b张") << 4 << QStringLiteral("a😀b");
        QTest::newRow("emoji not split") << QStringLiteral("a😀b") << 1 << QStringLiteral("a");
        QTest::newRow("extension B kept") << QStringLiteral("𠀀张") << 2 << QStringLiteral("𠀀");
        // With limit 1, the extension B character is kept whole as one byte, although it is two
        // QChars.
        QTest::newRow("extension B only") << QStringLiteral("𠀀𠀀张") << 1 << QStringLiteral("𠀀");
        QTest::newRow("CJK straddling") << QStringLiteral("张三李") << 5 << QStringLiteral("张三");
        QTest::newRow("traditional, in GBK") << QStringLiteral("張三abc") << 3 << QStringLiteral("張");
        QTest::newRow("pinyin letters, two bytes") << QStringLiteral("lüè") << 4 << QStringLiteral("lü");
        // ß 1, 张 2, emoji 1, € 1 and 𠀀 1 sum to 6, so x is left out.
        QTest::newRow("mixed") << QStringLiteral("ß张😀€𠀀x") << 6 << QStringLiteral("ß张😀€𠀀");
        QTest::newRow("lone surrogate, one byte") << lone << 2 << lone.left(2);
        // a, the lone surrogate and b take 3 bytes. 张 needs two more, so limit 4 stops before it.
        QTest::newRow("lone surrogate, then CJK straddling") << lone << 4 << lone.left(3);
    }
    void cutKeepsCharacters() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        const QString cut = vm::leftGbk(text, limit);
        QCOMPARE(cut, expected);
        QVERIFY(vm::gbkLength(cut) <= limit);
        // Every limit: a beginning of the text within it, never half a surrogate pair, and the next character
        // would not fit, counted as in the whole text (a lone surrogate is a "?" there, dropped only at the end).
        for (int n = 0; n <= vm::gbkLength(text) + 1; ++n) {
            const QString part = vm::leftGbk(text, n);
            QVERIFY2(text.startsWith(part), qPrintable(QString::number(n)));
            QVERIFY2(vm::gbkLength(part) <= n, qPrintable(QString::number(n)));
            // When the whole text fits, there is no next character to test.
            if (part.size() == text.size())
                continue;
            // A low surrogate next would mean the cut ended inside a pair.
            QVERIFY2(!text[part.size()].isLowSurrogate(), qPrintable(QString::number(n)));
            // This is the width in QChars of the next character: 2 for a valid pair, 1 otherwise,
            // a lone high surrogate included.
            const qsizetype next = text[part.size()].isHighSurrogate() && part.size() + 1 < text.size() &&
                                           text[part.size() + 1].isLowSurrogate()
                                       ? 2
                                       : 1;
            // Total bytes minus the bytes of the rest gives the bytes up to and including the next
            // character. That count must exceed n, which proves the cut kept all that fits.
            QVERIFY2(vm::gbkLength(text) - vm::gbkLength(text.mid(part.size() + next)) > n,
                     qPrintable(QString::number(n)));
        }
    }

    // Half a character at the end is dropped, and the next conversion starts clean (the converter is kept).
    void halfCharacterAtEnd() {
        // The first half of a character alone decodes to nothing.
        QCOMPARE(vm::fromGbk(QByteArray("\xD5")), QString());
        // A full character decodes correctly right after, so nothing is left over from the
        // previous call.
        QCOMPARE(vm::fromGbk(QByteArray("\xD5\xC5")), QStringLiteral("张"));
        // A trailing lone surrogate is dropped when encoding, not written out.
        QCOMPARE(vm::toGbk(QStringLiteral("张") + QChar(0xD800)), QByteArray("\xD5\xC5"));
        // A clean encoding follows, showing the half surrogate did not stay pending in the kept
        // converter.
        QCOMPARE(vm::toGbk(QStringLiteral("三")), QByteArray("\xC8\xFD"));
    }

    void plainDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Expected values are UTC midnight, matching the zone passed to parseDateTime below.
        const QDateTime march7(QDate(1980, 3, 7), QTime(0, 0), Qt::UTC);
        QTest::newRow("dashes") << QStringLiteral("1980-03-07") << march7;
        QTest::newRow("slashes") << QStringLiteral("1980/03/07") << march7;
        QTest::newRow("mixed") << QStringLiteral("1980.03-07") << march7;
        QTest::newRow("no such day") << QStringLiteral("1980-02-30") << QDateTime();
        QTest::newRow("letter") << QStringLiteral("1980-0x-07") << QDateTime();
        // Dots, dashes and slashes may be mixed, but a colon is rejected.
        QTest::newRow("other separator") << QStringLiteral("1980:03:07") << QDateTime();
        // Surrounding spaces are trimmed, and a one-digit month and day are accepted.
        QTest::newRow("padded") << QStringLiteral(" 1980-3-7 ") << march7;
    }
    // In the time zone asked for (local or UTC), whether read by the short way or the expression.
    void plainDates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = vm::DateFormats::parseDateTime(text, Qt::UTC);
        QCOMPARE(parsed, expected);
        // The zone is checked only when a value was expected.
        if (expected.isValid())
            QCOMPARE(parsed.timeSpec(), Qt::UTC);
    }

    void conversions() {
        QCOMPARE(vm::toInt(QStringLiteral("5988")), 5988);
        QCOMPARE(vm::toInt(QStringLiteral("-3")), -3);
        // A leading '$' reads the rest as hexadecimal: 1F is 31.
        QCOMPARE(vm::toInt(QStringLiteral("$1F")), 31);
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, vm::toInt(QStringLiteral("59x")));
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, vm::toInt(QString()));
        // A leading space is rejected, unlike in the date parser.
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, vm::toInt(QStringLiteral(" 1")));
        QCOMPARE(vm::toIntDef(QStringLiteral("x"), 9), 9);
        QVERIFY(vm::toBool(QStringLiteral("1")));
        // A negative number counts as true here, just as 1 does.
        QVERIFY(vm::toBool(QStringLiteral("-1")));
        QVERIFY(!vm::toBool(QStringLiteral("0")));
        QVERIFY(vm::toBool(QStringLiteral("TRUE")));
        QVERIFY(!vm::toBool(QStringLiteral("false")));
        // Words other than true and false throw ConvertError; letter case is ignored, as TRUE
        // shows.
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, vm::toBool(QStringLiteral("yes")));
    }

    void dates() {
        using namespace vm::DateFormats;
        QCOMPARE(formatDate(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
        // The long form does not pad the month and day.
        QCOMPARE(formatLongDate(QDate(2026, 3, 7)), QStringLiteral("2026年3月7日"));
        QCOMPARE(formatDateTime(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9))), QStringLiteral("2026-03-07 08:05:09"));
        // Written digit by digit: every field padded, the far years and the UTC wall clock as Qt writes them.
        for (const QDate& day : {QDate(999, 1, 2), QDate(9999, 12, 31), QDate(1, 1, 1), QDate(10000, 1, 1)})
            QCOMPARE(formatDate(day), day.toString(QStringLiteral("yyyy-MM-dd")));
        // A UTC value is written as its own wall-clock time, not converted to local time.
        QCOMPARE(formatDateTime(QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59), Qt::UTC)),
                 QStringLiteral("1900-01-01 23:59:59"));
        // An invalid date or time formats as an empty string.
        QCOMPARE(formatDate(QDate()), QString());
        QCOMPARE(formatTime(QTime(7, 8, 9)), QStringLiteral("07:08:09"));
        QCOMPARE(formatTime(QTime()), QString());
        QCOMPARE(parseDateTime(QStringLiteral("2001-02-03 04:05:06"), Qt::UTC),
                 QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
        QCOMPARE(parseDate(QStringLiteral("1980-3-7")), QDate(1980, 3, 7));
        // Without a zone argument, the ISO form with 'T' is accepted and yields local time.
        QCOMPARE(parseDateTime(QStringLiteral("1980-03-07T10:11:12")), QDateTime(QDate(1980, 3, 7), QTime(10, 11, 12)));
        QVERIFY(!parseDate(QStringLiteral("1980-02-30")).isValid());
        QVERIFY(!parseDate(QStringLiteral("tomorrow")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "TestText.moc"
