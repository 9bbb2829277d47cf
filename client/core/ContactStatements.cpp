/*
 * Builds the SQL texts and bound statements for listing and searching contacts, and fills in
 * missing pinyin initials. ContactOrderClause supplies the order of every listing, and GroupIdList
 * supplies the group list that the group and quick-search statements share. FillMissingPinyin is
 * the only function here that writes to the database; the others return text or numbers.
 */
#include "client/core/ContactStatements.h"

#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/data/PreparedStatement.h"
#include "platform/data/RowCodec.h"
#include "platform/data/Transaction.h"
#include "platform/text/DateFormats.h"

#include <QDate>

namespace client {

// Unknown values, including 0, order by ContactManID. Only index 3 differs between a group listing
// ("GroupID,Name") and show all ("GroupID,ContactManID").
QString ContactOrderClause(int sortIndex, bool showAll) {
    switch (sortIndex) {
    case 1:
        return QStringLiteral("Name");
    case 2:
        return QStringLiteral("CorpName");
    case 3:
        return showAll ? QStringLiteral("GroupID,ContactManID") : QStringLiteral("GroupID,Name");
    default:
        return QStringLiteral("ContactManID");
    }
}

// Group 5 with descendants ",7,9," gives "5,7,9,-1"; without displayAll, or with blank
// descendants, the result is just "5".
QString GroupIdList(int groupId, bool displayAll, const QString& descendants) {
    QString ids = QString::number(groupId);
    // descendants begins and ends with a comma, so "-1" closes the list.
    if (displayAll && !descendants.trimmed().isEmpty())
        ids += descendants + QStringLiteral("-1");
    return ids;
}

QString GroupContactsStatement(int groupId, bool displayAll, const QString& descendants, int sortIndex) {
    const QString order = ContactOrderClause(sortIndex, false);
    if (!displayAll) {
        return QStringLiteral("Select * from ContactManInfo  Where GroupID=") + QString::number(groupId) +
               QStringLiteral(" order by ") + order;
    }
    return QStringLiteral("Select * from ContactManInfo  Where GroupID in (") +
           GroupIdList(groupId, displayAll, descendants) + QStringLiteral(") order by  ") + order;
}

BoundStatement QuickSearchStatement(const QString& key, int groupId, bool displayAll, const QString& descendants,
                                    int sortIndex) {
    static const char* const columns[] = {"CorpName",    "ZipCode",      "CorpPhone",   "CorpPhone2", "FaxNum",
                                          "PersonPhone", "PersonPhone2", "MobilePhone", "EMail",      "Url",
                                          "OICQ",        "MSN",          "Remark",      "Remark2"};
    QString sql = QStringLiteral("Select * from ContactManInfo Where (Name like :Key");
    for (const char* column : columns)
        sql += QStringLiteral(" Or  ") + QLatin1String(column) + QStringLiteral(" like :Key");
    // Only PY is matched against the upper-cased key; every other column uses the key as typed.
    sql += QStringLiteral(" Or PY like :KeyU");
    sql += QStringLiteral(" Or  Address like :Key");
    for (int n = 1; n <= 20; ++n)
        sql += QStringLiteral("  Or CustomField") + QString::number(n) + QStringLiteral(" like :Key");
    sql += QStringLiteral(") ");
    // The statement was held as lines: each later addition starts a line of its own.
    sql += QStringLiteral("\r\n");
    // Zero or a negative group ID searches all groups.
    if (groupId > 0)
        sql += QStringLiteral(" And GroupID in (") + GroupIdList(groupId, displayAll, descendants) +
               QStringLiteral(") \r\n");
    sql += QStringLiteral(" Order By ") + ContactOrderClause(sortIndex, true);

    // Only ASCII a to z are upper-cased, so "li" binds :KeyU as "%LI%" while all other characters
    // pass through unchanged.
    QString upper = key;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    const QString percent = QStringLiteral("%");
    return {sql,
            {{QStringLiteral("Key"), percent + key + percent}, {QStringLiteral("KeyU"), percent + upper + percent}}};
}

QString LetterTabStatement(const QString& tab) {
    // The tab "全" lists every row; any other tab lists the rows whose PY begins with that tab's
    // text.
    if (tab == QStringLiteral("全"))
        return QStringLiteral("Select * from ContactManInfo  Order by ContactManID ");
    return QStringLiteral("Select * from ContactManInfo Where PY like '") + tab +
           QStringLiteral("%' Order by ContactManID ");
}

void FillMissingPinyin(vm::Connection& connection) {
    const vm::QueryResult missing = connection.select(
        QStringLiteral("Select ContactManID, Name from ContactManInfo Where (PY Is Null) or (PY='')"));
    // With nothing to fill, no transaction is opened.
    if (missing.rows.empty())
        return;
    // One transaction instead of a disk sync per row, one prepared statement instead of a parse per row; the rows
    // updated before a failing one keep their PY.
    vm::Transaction transaction(connection);
    try {
        vm::PreparedStatement update(
            connection, QStringLiteral("Update ContactManInfo Set PY=:PY Where ContactManID=:ContactManID"));
        for (const QByteArray& row : missing.rows) {
            // Each row holds two cells, the ID and then the name; an integer ID binds as an
            // integer, any other ID binds as text.
            const vm::RowCodec::Cell id = vm::RowCodec::cell(row, 2, 0);
            const vm::RowCodec::Cell name = vm::RowCodec::cell(row, 2, 1);
            const QVariant key =
                id.tag == vm::RowCodec::Int ? QVariant(id.toInt()) : QVariant(QString::fromUtf8(id.data, id.size));
            const QString initials =
                name.tag == vm::RowCodec::Null ? QString() : GetPinyinInitials(QString::fromUtf8(name.data, name.size));
            update.execute({{QStringLiteral("PY"), initials.trimmed()}, {QStringLiteral("ContactManID"), key}});
        }
    } catch (...) {
        // On failure, the updates made so far are still committed before the error goes on.
        transaction.commit();
        throw;
    }
    transaction.commit();
}

QString ShowAllStatement(int sortIndex) {
    return QStringLiteral("Select * from ContactManInfo Order By ") + ContactOrderClause(sortIndex, true);
}

// 12 rows give "共12条记录".
QString RecordCountText(qint64 rows) {
    return QStringLiteral("共") + QString::number(rows) + QStringLiteral("条记录");
}

int RecID(int recNo) {
    // -1, the value for a row being appended, counts as 1.
    return recNo == -1 ? 1 : recNo;
}

QString PersonBirth2(const QVariant& birthDay) {
    if (birthDay.isNull()) {
        return QString();
    }
    QDate date;
    // Date values are used directly; anything else is parsed as text with vm::DateFormats, and
    // text that does not parse gives an empty result, just as null does. 1990-03-07 gives "03-07".
    if (birthDay.typeId() == QMetaType::QDate || birthDay.typeId() == QMetaType::QDateTime) {
        date = birthDay.toDate();
    } else {
        date = vm::DateFormats::parseDate(birthDay.toString());
    }
    if (!date.isValid()) {
        return QString();
    }
    return date.toString(QStringLiteral("MM-dd"));
}

} // namespace client
