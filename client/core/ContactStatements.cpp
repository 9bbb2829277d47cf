#include "client/core/ContactStatements.h"

#include "platform/text/DateFormats.h"

#include <QDate>

namespace client {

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

QString GroupContactsStatement(int groupId, bool displayAll, const QString& descendants, int sortIndex) {
    const QString order = ContactOrderClause(sortIndex, false);
    if (!displayAll) {
        return QStringLiteral("Select * from ContactManInfo  Where GroupID=") + QString::number(groupId) +
               QStringLiteral(" order by ") + order;
    }
    // descendants begins and ends with a comma, so "-1" closes the list.
    QString ids = QString::number(groupId);
    if (!descendants.trimmed().isEmpty()) {
        ids += descendants + QStringLiteral("-1");
    }
    return QStringLiteral("Select * from ContactManInfo  Where GroupID in (") + ids + QStringLiteral(") order by  ") +
           order;
}

QString ShowAllStatement(int sortIndex) {
    return QStringLiteral("Select * from ContactManInfo Order By ") + ContactOrderClause(sortIndex, true);
}

QString RecordCountText(qint64 rows) {
    return QStringLiteral("共") + QString::number(rows) + QStringLiteral("条记录");
}

int RecID(int recNo) {
    return recNo == -1 ? 1 : recNo;
}

QString PersonBirth2(const QVariant& birthDay) {
    if (birthDay.isNull()) {
        return QString();
    }
    QDate date;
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
