/*
 * Implements the main data module: one database connection shared by several datasets, plus the
 * start-up work that brings an older database up to the current layout. PrepareDatabase runs these
 * steps in order: the caption row, the report types, custom columns 21–40 and then 41–50, the
 * ContactInfo table, and finally the indexes. Each step first checks what already exists, so on an
 * up-to-date database the steps change nothing. The other methods read and write system parameters
 * and fill combo boxes. They reuse and reopen the shared datasets instead of keeping results.
 */
#include "client/core/U_DM.h"

#include "client/core/ClientLog.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/data/SchemaInfo.h"
#include "platform/data/Transaction.h"

#include <QComboBox>
#include <QCoreApplication>

#include <utility>

namespace client {

namespace {

// The default captions of the contact columns, written into the shared caption row.
const std::pair<const char*, const char*> FieldCaptions[] = {
    {"Name", "姓名"},
    {"Sex", "性别"},
    {"PersonPhone", "家庭电话"},
    {"PersonPhone2", "家庭电话2"},
    {"CorpPhone", "单位电话"},
    {"CorpPhone2", "单位电话2"},
    {"MobilePhone", "手机"},
    {"MobilePhone2", "手机2"},
    {"Address", "地址"},
    {"IsDefault", "是否默认"},
    {"Url", "主页"},
    {"Email", "Email"},
    {"CorpEmail", "公司邮箱"},
    {"OICQ", "QQ"},
    {"MSN", "MSN"},
    {"LastContactDate", "最后联系时间"},
    {"FaxNum", "传真"},
    {"FaxNum2", "传真2"},
    {"CustomerType", "类型"},
    {"StateID", "所在省份"},
    {"CityID", "所在城市"},
    {"ZipCode", "邮编"},
    {"AccountBank", "开户银行"},
    {"AccountNo", "帐号"},
    {"TaxNo", "税号"},
    {"CustomerTypeID", "客户类别"},
    {"CustomerLevelID", "客户等级"},
    {"IsMember", "是否会员"},
    {"CorpName", "单位名称"},
    {"BirthDay", "出生日期"},
    {"BirthDay2", "出生日期2"},
    {"GroupID", "分组"},
    {"WangWang", "旺旺号"},
    {"FetionNo", "飞信号"},
    {"Remark", "备注"},
    {"Remark2", "备注"},
};

// The columns of ContactInfo that follow its identity key; the syntax of the key itself comes from
// the dialect.
const char* const ContactInfoColumns[] = {
    "ContactManID Int",
    "ContactDate DateTime",
    "ContactMan VarChar(100)",
    "CustomerType VarChar(100)",
    "ContactType VarChar(100)",
    "ContactMethod VarChar(100)",
    "ContactAddress VarChar(100)",
    "ContactContent VarChar(500)",
    "RecordDate DateTime",
    "Remark VarChar(255)",
};

void ProcessMessages() {
    // Handles pending events so the interface can respond between the schema steps.
    QCoreApplication::processEvents();
}

// Runs the statements that add columns; on SQLite, where each column is a statement of its own, they succeed or
// fail together as the one statement of SQL Server does.
void RunAll(vm::Connection* connection, const QStringList& statements) {
    // A single statement runs on its own, without a transaction.
    if (statements.size() == 1) {
        connection->execute(statements.first());
        return;
    }
    // If any statement throws, commit is skipped.
    vm::Transaction transaction(*connection);
    for (const QString& s : statements)
        connection->execute(s);
    transaction.commit();
}

// The detail panel and the contact dialog read records, photos and attachments by contact: databases made before
// those indexes existed get them here. A login without the right to create them goes on without.
void EnsureContactIndexes(vm::Connection& connection) {
    // The existing index names are read once, before any index is created, and compared without
    // regard to case.
    const QStringList existing = vm::indexNames(connection);
    for (const char* table : {"ContactInfo", "Pic", "Accessories"}) {
        const QString name = QStringLiteral("IX_%1_ContactManID").arg(QLatin1String(table));
        if (existing.contains(name, Qt::CaseInsensitive))
            continue;
        // A failure is logged and the loop goes on to the next table.
        try {
            connection.execute(QStringLiteral("CREATE INDEX %1 ON %2 (ContactManID)").arg(name, QLatin1String(table)));
            qCInfo(lcClient).noquote() << QStringLiteral("index %1 created").arg(name);
        } catch (const std::exception& e) {
            qCWarning(lcClient).noquote()
                << QStringLiteral("index %1 not created: %2").arg(name, QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

TDM_Main::TDM_Main(QObject* parent)
    : QObject(parent), ADOC_NSM(new vm::Connection(this)), ADOQTmp(new vm::Dataset(this)),
      ADOQExec(new vm::Dataset(this)), ADOQ_Tmp(new vm::Dataset(this)), ADOQ_FieldCustom(new vm::Dataset(this)),
      DS_FieldCustom(new vm::DataSource(ADOQ_FieldCustom, this)) {
    setObjectName(QStringLiteral("DM_Main"));
    ADOC_NSM->setObjectName(QStringLiteral("ADOC_NSM"));
    ADOQTmp->setObjectName(QStringLiteral("ADOQTmp"));
    ADOQExec->setObjectName(QStringLiteral("ADOQExec"));
    ADOQ_Tmp->setObjectName(QStringLiteral("ADOQ_Tmp"));
    ADOQ_FieldCustom->setObjectName(QStringLiteral("ADOQ_FieldCustom"));
    DS_FieldCustom->setObjectName(QStringLiteral("DS_FieldCustom"));
    // All four datasets run through ADOC_NSM.
    for (vm::Dataset* q : {ADOQTmp, ADOQExec, ADOQ_Tmp, ADOQ_FieldCustom})
        q->setConnection(ADOC_NSM);
}

TDM_Main::~TDM_Main() = default;

QList<std::pair<QString, QString>> TDM_Main::DefaultFieldCaptions() {
    QList<std::pair<QString, QString>> captions;
    for (const auto& [column, caption] : FieldCaptions)
        captions.append({QString::fromLatin1(column), QString::fromUtf8(caption)});
    return captions;
}

QString TDM_Main::CustomFieldCaption(int number) {
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    // Examples: 21 gives "二" + "十" + "一"; 10 gives "十"; 40 gives "四十"; 5 gives "五". The digit
    // lookup holds only for numbers 0 to 99.
    const int tens = number / 10;
    const int ones = number % 10;
    QString text;
    if (tens > 1)
        text += digits[tens];
    if (tens > 0)
        text += QStringLiteral("十");
    if (ones > 0 || tens == 0)
        text += digits[ones];
    return QStringLiteral("自定义字段") + text;
}

void TDM_Main::PrepareDatabase() {
    EnsureFieldCaptionRow();
    EnsureReportTypes();
    EnsureCustomFields21To40();
    EnsureCustomFields41To50();
    EnsureContactInfoTable();
    EnsureContactIndexes(*ADOC_NSM);
}

void TDM_Main::EnsureFieldCaptionRow() {
    const QString statement = QStringLiteral("Select * from AddressFieldCustom");
    ADOQ_FieldCustom->setSql(statement);
    ADOQ_FieldCustom->open();
    // The caption row is written only into an empty table; an existing row is never changed here.
    if (!ADOQ_FieldCustom->isEmpty())
        return;
    ADOQ_FieldCustom->append();
    for (const auto& [column, caption] : FieldCaptions)
        ADOQ_FieldCustom->fieldByName(QString::fromLatin1(column))->setValue(QString::fromUtf8(caption));
    ADOQ_FieldCustom->post();
    // Re-queries after posting so the dataset holds the row as it was stored.
    ADOQ_FieldCustom->setSql(statement);
    ADOQ_FieldCustom->open();
}

void TDM_Main::EnsureReportTypes() {
    ADOQExec->setSql(QStringLiteral("Select * from ReportType "));
    ADOQExec->open();
    // The two report types are inserted only into an empty table.
    if (ADOQExec->isEmpty()) {
        for (const QString& name : {QStringLiteral("通讯录列表报表"), QStringLiteral("通讯录地址卡报表")}) {
            ADOQExec->append();
            ADOQExec->fieldByName(QStringLiteral("ReportTypeName"))->setValue(name);
            ADOQExec->post();
        }
    }
    ADOQExec->close();
}

void TDM_Main::AddCustomFields(int from, int to, bool fillFirstTwentyWhenNew) {
    vm::Dataset probe;
    probe.setConnection(ADOC_NSM);
    // "Where 1>2" matches no rows, so the query yields only the column list.
    probe.setSql(QStringLiteral("Select * from ContactManInfo Where 1>2"));
    probe.open();
    // Only the first column of the range is checked; if it exists, the whole range is taken as
    // present and nothing is added.
    if (probe.findField(QStringLiteral("CustomField%1").arg(from)))
        return;
    probe.close();

    QStringList contactColumns;
    QStringList captionColumns;
    for (int n = from; n <= to; ++n) {
        contactColumns << QStringLiteral("CustomField%1 VarChar(100)").arg(n);
        captionColumns << QStringLiteral("FieldName%1 VarChar(100)").arg(n);
    }
    const vm::Dialect& dialect = ADOC_NSM->dialect();
    // The dialect turns the column list into one or more statements, and RunAll runs them
    // together.
    RunAll(ADOC_NSM, dialect.addColumns(QStringLiteral("ContactManInfo"), contactColumns));
    ProcessMessages();
    RunAll(ADOC_NSM, dialect.addColumns(QStringLiteral("CustomField"), captionColumns));
    ProcessMessages();

    vm::Dataset captions;
    captions.setConnection(ADOC_NSM);
    captions.setSql(QStringLiteral("Select * from CustomField "));
    captions.open();
    // CustomField keeps a single caption row: it is edited if present and created otherwise.
    if (!captions.isEmpty()) {
        captions.edit();
    } else {
        captions.append();
        // When the row is new and the flag is set, captions 1 to 20 are filled too, so the new row
        // does not leave them blank.
        if (fillFirstTwentyWhenNew) {
            for (int n = 1; n <= 20; ++n)
                captions.fieldByName(QStringLiteral("FieldName%1").arg(n))->setValue(CustomFieldCaption(n));
        }
    }
    for (int n = from; n <= to; ++n)
        captions.fieldByName(QStringLiteral("FieldName%1").arg(n))->setValue(CustomFieldCaption(n));
    captions.post();
    ProcessMessages();
}

void TDM_Main::EnsureCustomFields21To40() {
    AddCustomFields(21, 40, true);
}

void TDM_Main::EnsureCustomFields41To50() {
    AddCustomFields(41, 50, false);
}

void TDM_Main::EnsureContactInfoTable() {
    // Table names are compared without regard to case; an existing ContactInfo is left untouched.
    for (const QString& table : ADOC_NSM->userTables()) {
        if (!table.compare(QLatin1String("ContactInfo"), Qt::CaseInsensitive))
            return;
    }
    QStringList columns{ADOC_NSM->dialect().identityColumn(QStringLiteral("ContactID"))};
    for (const char* c : ContactInfoColumns)
        columns << QString::fromLatin1(c);
    ADOC_NSM->execute(QStringLiteral("CREATE TABLE ContactInfo (") + columns.join(QStringLiteral(", ")) +
                      QStringLiteral(")"));
}

QString TDM_Main::GetSysParam(const QString& name, const QString& defaultValue) {
    QString result = defaultValue;
    try {
        ProcessMessages();
        ProcessMessages();
        ADOQTmp->setSql(QStringLiteral("Select * from SysParam Where ParamName=:ParamName"));
        ADOQTmp->setParameter(QStringLiteral("ParamName"), name);
        ADOQTmp->open();
        // A missing parameter is inserted with the default value, so later reads find a row.
        if (ADOQTmp->isEmpty()) {
            ADOQTmp->append();
            ADOQTmp->fieldByName(QStringLiteral("ParamName"))->setValue(name);
            ADOQTmp->fieldByName(QStringLiteral("ParamValue"))->setValue(defaultValue);
            ADOQTmp->post();
        } else {
            result = ADOQTmp->fieldByName(QStringLiteral("ParamValue"))->asString();
        }
    } catch (const std::exception&) {
        LogIgnoredError(QStringLiteral("system parameter %1 read as its default").arg(name));
        result = defaultValue;
    }
    // An empty stored value also yields the default.
    if (result.isEmpty())
        result = defaultValue;
    return result;
}

void TDM_Main::SetSysParam(const QString& name, const QString& value) {
    ADOQTmp->setSql(QStringLiteral("Update SysParam Set ParamValue= :ParamValue Where ParamName=:ParamName"));
    ADOQTmp->setParameter(QStringLiteral("ParamValue"), value);
    ADOQTmp->setParameter(QStringLiteral("ParamName"), name);
    // Only updates: unlike GetSysParam, this never creates a row for a name that is not there.
    ADOQTmp->execSql();
}

void TDM_Main::FillComboFromTable(QComboBox* combo, const QString& table, const QString& condition,
                                  const QString& displayColumn, const QString& keyColumn) {
    // A blank entry keyed "-99" is added ahead of the table rows.
    combo->addItem(QStringLiteral("   "), QStringLiteral("-99"));
    QString statement = QStringLiteral("Select * from ") + table;
    if (!condition.trimmed().isEmpty())
        statement += QStringLiteral(" Where 2>1 And ") + condition;
    ADOQ_Tmp->setSql(statement);
    ADOQ_Tmp->open();
    vm::Field* display = ADOQ_Tmp->fieldByName(displayColumn);
    vm::Field* key = ADOQ_Tmp->fieldByName(keyColumn);
    // Each row adds its display text, with the key text as the item data.
    for (ADOQ_Tmp->first(); !ADOQ_Tmp->eof(); ADOQ_Tmp->next())
        combo->addItem(display->asString(), key->asString());
    ADOQ_Tmp->close();
}

void TDM_Main::FreeComboItemData(QComboBox* combo) {
    // Clears each item's data, starting from the last item; the items themselves stay.
    for (int i = combo->count() - 1; i >= 0; --i)
        combo->setItemData(i, QVariant());
}

} // namespace client
