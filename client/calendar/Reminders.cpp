/*
 * Builds the reminder text by running two statements, one after the other, on one query the caller
 * supplies. The first lists the birthdays inside the look-ahead window and numbers them from 1.
 * The second adds the first diary entry of the day, numbered next. Both statements get their date
 * SQL from the connection's dialect and bind the day as the parameter Today. A birthday failure is
 * caught and gives an empty text; a diary failure propagates.
 */
#include "client/calendar/Reminders.h"

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"

#include <QLoggingCategory>

#include <exception>

namespace client {

namespace {

Q_LOGGING_CATEGORY(lcReminders, "vm.client.reminders")

const QString CrLf = QStringLiteral("\r\n");

} // namespace

// The inner select computes each contact's days until the next birthday through the dialect. The
// outer select keeps 0 to lookAheadDays: with 7 it keeps days 0 through 7. Ties are ordered by
// name, then by ID, so the order stays stable.
QString BirthdayReminderSql(const vm::Dialect& dialect, int lookAheadDays) {
    return QStringLiteral("Select A.Name,B.Days From ContactManInfo A, (") +
           QStringLiteral("Select ContactManID,%1 As Days from ContactManInfo Where (BirthDay Is Not Null)")
               .arg(dialect.daysToAnniversary(QStringLiteral("BirthDay"), QStringLiteral(":Today"))) +
           QStringLiteral(") B Where A.ContactManID=B.ContactManID And B.Days>=0 And B.Days<=") +
           QString::number(lookAheadDays) + QStringLiteral(" Order By B.Days, A.Name, A.ContactManID");
}

QString DiaryReminderSql(const vm::Dialect& dialect) {
    return QStringLiteral("Select * from Diary Where %1 And ( Content Is Not Null) And %2 Order By DiaryID")
        .arg(dialect.onDay(QStringLiteral("DiaryDate"), QStringLiteral(":Today")),
             dialect.hasText(QStringLiteral("Content")));
}

QString BuildReminderText(vm::Dataset* query, int lookAheadDays, const QDate& today) {
    // A query without a connection uses a default-constructed Dialect.
    const vm::Dialect dialect = query->connection() ? query->connection()->dialect() : vm::Dialect();
    QString text;
    // The counter runs across both parts: after two birthday lines the diary line starts with
    // "3.".
    int k = 1;
    try {
        query->close();
        query->setSql(BirthdayReminderSql(dialect, lookAheadDays));
        query->setParameter(QStringLiteral("Today"), today);
        query->open();
        for (query->first(); !query->eof(); query->next()) {
            const int days = query->fieldByName(QStringLiteral("Days"))->asInteger();
            // Rows outside 0..lookAheadDays are skipped here as well, so the text never shows them
            // whatever the statement returns.
            if (days < 0 || days > lookAheadDays)
                continue;
            const QString name = query->fieldByName(QStringLiteral("Name"))->asString();
            text += QString::number(k) + QLatin1Char('.') + name +
                    (days == 0 ? QStringLiteral("今天过生日.") : QStringLiteral("还有%1天过生日.").arg(days)) + CrLf;
            ++k;
        }
    } catch (const std::exception& e) {
        // The whole reminder is dropped, the diary part too; the reason goes to the log only.
        qCWarning(lcReminders) << "birthday reminder failed:" << e.what();
        // The query is closed before the empty return so it is not left open.
        query->close();
        return {};
    }
    query->close();
    query->setSql(DiaryReminderSql(dialect));
    query->setParameter(QStringLiteral("Today"), today);
    query->open();
    // Only the first row is used, which is the lowest DiaryID of the day.
    if (!query->isEmpty()) {
        query->first();
        text +=
            QString::number(k) + QLatin1Char('.') + query->fieldByName(QStringLiteral("Content"))->asString() + CrLf;
    }
    query->close();
    return text;
}

} // namespace client
