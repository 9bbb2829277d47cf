/*
 * Builds a synthetic contact workbook whose cells are computed from their row and column, writes
 * it as an XLS and as a CSV, and produces the sqlite3 shell script that imports the CSV.
 * writeImportFiles names both files after the row count, adding a "g" suffix when the book has
 * groups, and gives the 生日 column a date format in the XLS. The CSV adds a PY column of pinyin
 * initials. importScript reads that column back from the ImportRows table created by the shell's
 * .import.
 */
#include "bench/ImportBook.h"

#include "client/core/U_Common.h"
#include "platform/office/XlsWriter.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace bench {

namespace {

// The columns in the order of the workbook with groups; without them the column 所在分组 is left out.
enum Column { Name, Sex, Mobile, Birthday, Group, Address };

// Without groups the group column is skipped: column 4 then maps to Address, and columns before 4
// keep their place.
Column columnOf(const ImportBook& book, int column) {
    return Column(!book.hasGroups() && column >= Group ? column + 1 : column);
}

} // namespace

QString ImportBook::header(int column) const {
    static const QStringList headers{QStringLiteral("姓名"), QStringLiteral("性别"),     QStringLiteral("手机"),
                                     QStringLiteral("生日"), QStringLiteral("所在分组"), QStringLiteral("地址")};
    return headers[columnOf(*this, column)];
}

// The name is built from three base-20 digits of the row. Row 421 gives family[1], given[1],
// given[1], because 421 % 20 = 1, (421 / 20) % 20 = 21 % 20 = 1 and (421 / 400) % 20 = 1. Names
// therefore repeat every 8000 rows. The mobile number is a double, and the birthday cycles every
// 15000 days.
QVariant ImportBook::value(int row, int column) const {
    static const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许");
    static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚");
    switch (columnOf(*this, column)) {
    case Name:
        return QString(family[row % 20]) + given[(row / 20) % 20] + given[(row / 400) % 20];
    case Sex:
        return row % 2 ? QStringLiteral("男") : QStringLiteral("女");
    case Mobile:
        return 13800000000.0 + row;
    case Birthday:
        return QDate(1960, 1, 1).addDays(row % 15000);
    case Group:
        return QStringLiteral("分组%1").arg(row % GroupNames + 1);
    default:
        return QStringLiteral("北京市海淀区中关村大街%1号").arg(row);
    }
}

void writeImportCsv(const ImportBook& book, const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    for (int c = 0; c < book.columnCount(); ++c)
        out << (c ? "," : "") << book.header(c);
    out << ",PY\n";
    for (int r = 0; r < book.rowCount(); ++r) {
        const QString name = book.value(r, 0).toString();
        for (int c = 0; c < book.columnCount(); ++c) {
            const QVariant v = book.value(r, c);
            if (c)
                out << ',';
            // A double is written through qint64 so the mobile number comes out as whole digits
            // rather than in floating-point notation. Dates use ISO form.
            if (v.typeId() == QMetaType::Double)
                out << qint64(v.toDouble());
            else if (v.typeId() == QMetaType::QDate)
                out << v.toDate().toString(Qt::ISODate);
            else
                out << v.toString();
        }
        out << ',' << client::GetPinyinInitials(name).trimmed() << "\n";
    }
}

// Without groups every contact gets selectedGroup. With groups, new distinct non-blank group names
// are added first, and each row then takes the smallest matching GroupID, falling back to
// selectedGroup. All the inserts run in one transaction.
QString importScript(const ImportBook& book, const QString& csvPath, int selectedGroup) {
    QString script = QStringLiteral(".import --csv %1 ImportRows\nBEGIN;\n").arg(csvPath);
    QString group = QString::number(selectedGroup);
    if (book.hasGroups()) {
        script += QStringLiteral(
            "INSERT INTO ContactGroup (GroupName, ParentGroupID, SortNum)\n"
            "  SELECT DISTINCT trim(\"所在分组\"), 0, 0 FROM ImportRows\n"
            "  WHERE trim(\"所在分组\") <> '' AND trim(\"所在分组\") NOT IN (SELECT GroupName COLLATE BINARY FROM "
            "ContactGroup);\n"
            "UPDATE ContactGroup SET SortNum = GroupID WHERE SortNum = 0;\n");
        group = QStringLiteral("coalesce((SELECT min(GroupID) FROM ContactGroup g WHERE g.GroupName COLLATE BINARY = "
                               "\"所在分组\"), %1)")
                    .arg(selectedGroup);
    }
    // Sex maps to 1 or 2 and anything else becomes NULL. An empty or "00-0-0" birthday becomes
    // NULL. A row that is blank in name, sex and mobile is skipped.
    script += QStringLiteral("INSERT INTO ContactManInfo (Name, Sex, MobilePhone, BirthDay, GroupID, Address, PY, "
                             "AddTime, UpdateTime)\n"
                             "  SELECT NULLIF(trim(\"姓名\"), ''),\n"
                             "         CASE \"性别\" WHEN '男' THEN 1 WHEN '女' THEN 2 END,\n"
                             "         NULLIF(trim(\"手机\"), ''),\n"
                             "         CASE WHEN \"生日\" <> '' AND \"生日\" <> '00-0-0' THEN datetime(\"生日\") END,\n"
                             "         %1,\n"
                             "         NULLIF(trim(\"地址\"), ''),\n"
                             "         \"PY\",\n"
                             "         date('now', 'localtime'), date('now', 'localtime')\n"
                             "  FROM ImportRows\n"
                             "  WHERE trim(\"姓名\") <> '' OR trim(\"性别\") <> '' OR trim(\"手机\") <> '';\n"
                             "COMMIT;\n")
                  .arg(group);
    return script;
}

ImportFiles writeImportFiles(const ImportBook& book, const QString& folder) {
    const QString name =
        QStringLiteral("%1/book%2%3").arg(folder).arg(book.rowCount()).arg(book.hasGroups() ? "g" : "");
    const ImportFiles files{name + QStringLiteral(".xls"), name + QStringLiteral(".csv")};
    vm::XlsWriter::Options options;
    for (int c = 0; c < book.columnCount(); ++c) {
        if (book.header(c) == QStringLiteral("生日"))
            options.dateFormats.insert(c, QStringLiteral("yyyy-mm-dd"));
    }
    vm::XlsWriter::write(files.xls, book, options);
    writeImportCsv(book, files.csv);
    return files;
}

} // namespace bench
