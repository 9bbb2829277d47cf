#include "client/exchange/U_MapField.h"

#include "client/core/Groups.h"
#include "client/core/U_Common.h"
#include "client/exchange/ImportProgress.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/data/DbError.h"
#include "platform/data/MemData.h"
#include "platform/data/Transaction.h"
#include "platform/os/Clock.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcExcelImport, "vm.client.excelimport")

namespace client {

namespace {

enum TargetCode {
    NoTarget = 0,
    SexTarget = 2,
    BirthDayTarget = 3,
    GroupTarget = 17,
    AddTimeTarget = 19,
    UpdateTimeTarget = 20
};
constexpr int FirstCustomCode = 52;
constexpr int CustomFieldCount = 20;
// ContactGroup.GroupName holds 50 bytes.
constexpr int GroupNameBytes = 50;
const QString NoDateText = QStringLiteral("00-0-0");

// The text, cut to the field's byte length on a character boundary.
QString fitted(const vm::Field* field, const QString& text) {
    return field->size() > 0 ? vm::leftGbk(text, field->size()) : text;
}

// A date cell whose format the reader does not know arrives as Excel's day number in the workbook's date system,
// the fraction the time of day: days since 1899-12-30 (day 60 is Excel's 29 February 1900, so earlier days count
// from a day later; below 1 is a time alone, not a day), or in a 1904 workbook days since 1904-01-01, day 0.
QDateTime dayNumberDate(const QString& text, bool from1904) {
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // 9999-12-31, which the 1904 system reaches 1462 days sooner.
    const double lastDay = from1904 ? 2958465 - 1462 : 2958465;
    if (!ok || serial < (from1904 ? 0 : 1) || serial >= lastDay + 1)
        return {};
    const auto days = static_cast<qint64>(serial);
    const QDate date = from1904 ? QDate(1904, 1, 1).addDays(days) : QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    const auto seconds = static_cast<int>(std::lround((serial - static_cast<double>(days)) * 86400));
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(seconds);
}

// The cell text as the date and time it names; a failure names the text. The value is the wall-clock time the
// cell shows, stored as such: in UTC it is made without asking the time zone for every cell.
QDateTime cellDate(const QString& text, bool from1904) {
    QDateTime value = vm::DateFormats::parseDateTime(text, Qt::UTC);
    if (!value.isValid()) {
        // A time of day alone is that time on day 0, 1899-12-30, as a date-time variant holds it.
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            value = QDateTime(QDate(1899, 12, 30), time, Qt::UTC);
    }
    if (!value.isValid())
        value = dayNumberDate(text, from1904);
    if (!value.isValid())
        throw std::runtime_error(QStringLiteral("\"%1\"不是日期").arg(text).toStdString());
    return value;
}

} // namespace

int SexCodeFromText(const QString& text) {
    if (text == QStringLiteral("男"))
        return 1;
    if (text == QStringLiteral("女"))
        return 2;
    return -1;
}

TFm_MapField::TFm_MapField(QWidget* owner, const ExcelImportSources& sources)
    : vm::FormDialog(owner, ApplyFontSize), m_sources(sources) {
    setObjectName(QStringLiteral("Fm_MapField"));
    setWindowTitle(QStringLiteral("映射输入字段"));
    setClientSize(520, 400);
    FormCreate();
}

TFm_MapField::~TFm_MapField() {
    m_book.close();
}

void TFm_MapField::FormCreate() {
    dxMInnerField = new vm::MemData(this);
    dxMInnerField->setObjectName(QStringLiteral("dxMInnerField"));
    dxMInnerField->addField(QStringLiteral("InnerFieldNum"), vm::FieldType::Integer);
    dxMInnerField->addField(QStringLiteral("InnerEnFieldName"), vm::FieldType::Text, 50);
    dxMInnerField->addField(QStringLiteral("InnerFieldName"), vm::FieldType::Text, 50);
    dxMInnerField->open();
    FillTargets();

    dxMMap = new vm::MemData(this);
    dxMMap->setObjectName(QStringLiteral("dxMMap"));
    dxMMap->addField(QStringLiteral("RecNo"), vm::FieldType::Integer);
    dxMMap->addField(QStringLiteral("OutFieldName"), vm::FieldType::Text, 50);
    dxMMap->addField(QStringLiteral("InnerFieldNum"), vm::FieldType::Integer);
    dxMMap->addLookupField(QStringLiteral("InnerFieldName"), vm::FieldType::Text, QStringLiteral("InnerFieldNum"),
                           dxMInnerField, QStringLiteral("InnerFieldNum"), QStringLiteral("InnerFieldName"), 50);
    dxMMap->open();
    DSMap = new vm::DataSource(dxMMap, this);
    DSMap->setObjectName(QStringLiteral("DSMap"));

    ADOQ_Tmp = new vm::Dataset(this);
    ADOQ_Tmp->setObjectName(QStringLiteral("ADOQ_Tmp"));
    ADOQ_Tmp->setConnection(m_sources.contact ? m_sources.contact->connection() : nullptr);

    auto* layout = new QVBoxLayout(this);
    CreateGrid();
    layout->addWidget(dxDBGrid1);
    createButtons(QStringLiteral("导入"), QStringLiteral("取消"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    disconnect(BitBtn1, nullptr, this, nullptr);
    disconnect(BitBtn2, nullptr, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_MapField::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFm_MapField::BitBtn2Click);
    layout->addLayout(buttonRow(Qt::AlignRight));
}

void TFm_MapField::CreateGrid() {
    dxDBGrid1 = new TdxDBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->addColumn(QStringLiteral("RecNo"), QStringLiteral("序号"), 50)->setReadOnly(true);
    dxDBGrid1->addColumn(QStringLiteral("OutFieldName"), QStringLiteral("文本字段"), 170)->setReadOnly(true);
    QList<vm::GridColumn::LookupItem> targets;
    for (int row = 0; row < dxMInnerField->rowCount(); ++row)
        targets.append({dxMInnerField->valueAt(row, 0), dxMInnerField->valueAt(row, 2).toString()});
    dxDBGrid1->addColumn(QStringLiteral("InnerFieldName"), QStringLiteral("通讯录字段(可重新选择)"), 200)
        ->setLookup(QStringLiteral("InnerFieldNum"), targets);
    dxDBGrid1->addColumn(QStringLiteral("InnerFieldNum"), QStringLiteral("地址本字段"), 80)->setVisible(false);
    dxDBGrid1->setModel(new vm::DatasetModel(dxMMap, dxDBGrid1));
    dxDBGrid1->setEditing(true);
}

void TFm_MapField::showEvent(QShowEvent* event) {
    ApplyGridColors(dxDBGrid1);
    vm::FormDialog::showEvent(event);
}

void TFm_MapField::AddTargetField(int code, const QString& column, const QString& caption) {
    dxMInnerField->append();
    dxMInnerField->fieldByName(QStringLiteral("InnerFieldNum"))->setValue(code);
    dxMInnerField->fieldByName(QStringLiteral("InnerEnFieldName"))->setValue(column);
    dxMInnerField->fieldByName(QStringLiteral("InnerFieldName"))->setValue(caption);
    dxMInnerField->post();
}

void TFm_MapField::FillTargets() {
    static const struct {
        int code;
        const char* column;
        const char* caption;
    } fixed[] = {
        {0, "None", "不导入"},
        {1, "Name", "姓名"},
        {2, "Sex", "性别"},
        {3, "BirthDay", "生日"},
        {4, "Address", "地址"},
        {5, "ZipCode", "邮编"},
        {6, "CorpName", "单位名称"},
        {7, "CorpPhone", "单位电话"},
        {8, "CorpPhone2", "单位电话2"},
        {9, "PersonPhone", "家庭电话"},
        {10, "PersonPhone2", "家庭电话2"},
        {11, "FaxNum", "传真"},
        {12, "MobilePhone", "手机"},
        {13, "Email", "EMail"},
        {14, "Url", "主页"},
        {15, "OICQ", "QQ"},
        {16, "MSN", "MSN"},
        {17, "GroupID", "所在分组"},
        {18, "Remark2", "备注"},
        {19, "AddTime", "添加时间"},
        {20, "UpdateTime", "更新时间"},
    };
    for (const auto& t : fixed)
        AddTargetField(t.code, QString::fromUtf8(t.column), QString::fromUtf8(t.caption));
    vm::Dataset* custom = m_sources.customField;
    const bool captions = custom && custom->isActive() && !custom->isEmpty();
    for (int n = 1; n <= CustomFieldCount; ++n) {
        const vm::Field* caption = captions ? custom->findField(QStringLiteral("FieldName%1").arg(n)) : nullptr;
        AddTargetField(n + FirstCustomCode - 1, QStringLiteral("CustomField%1").arg(n),
                       caption ? caption->asString() : QString());
    }
}

QString TFm_MapField::TargetFieldName(int code) const {
    const QVariant column =
        dxMInnerField->lookup(QStringLiteral("InnerFieldNum"), {code}, QStringLiteral("InnerEnFieldName"));
    return column.toString();
}

void TFm_MapField::LoadExcelColumns(const QString& path) {
    dxMMap->close();
    dxMMap->open();
    m_codes.clear();
    if (!m_book.open(path)) {
        vm::Dialogs::warning(this, NoExcelText + QLatin1Char('\n') + m_book.errorString());
        return;
    }
    dxMMap->disableControls();
    for (int i = 0; i < m_book.columnCount(); ++i) {
        const QString header = m_book.text(0, i);
        // Exact, case-sensitive, whole text; the first target of a caption wins.
        int code = NoTarget;
        for (int row = 0; row < dxMInnerField->rowCount(); ++row) {
            if (dxMInnerField->valueAt(row, 2).toString() == header) {
                code = dxMInnerField->valueAt(row, 0).toInt();
                break;
            }
        }
        dxMMap->append();
        dxMMap->fieldByName(QStringLiteral("RecNo"))->setValue(i + 1);
        dxMMap->fieldByName(QStringLiteral("OutFieldName"))->setValue(vm::leftGbk(header, 50));
        dxMMap->fieldByName(QStringLiteral("InnerFieldNum"))->setValue(code);
        dxMMap->post();
    }
    dxMMap->first();
    dxMMap->enableControls();
}

// The group selected in the tree: the current row of the groups.
int TFm_MapField::SelectedGroupID() const {
    const vm::Dataset* group = m_sources.group;
    return group && group->isActive() && !group->isEmpty() ? group->fieldByName(QStringLiteral("GroupID"))->asInteger()
                                                           : 0;
}

int TFm_MapField::FindOrCreateGroup(const QString& name) {
    const int selected = SelectedGroupID();
    // Cut before the lookup, so a name longer than the column finds the group it made.
    QString cut = vm::leftGbk(name, GroupNameBytes);
    if (cut.isNull())
        cut = QLatin1String("");
    if (const auto known = m_groups.constFind(cut); known != m_groups.constEnd())
        return *known;
    try {
        ADOQ_Tmp->setSql(QStringLiteral("Select * from ContactGroup Where GroupName = :GroupName"));
        ADOQ_Tmp->setParameter(QStringLiteral("GroupName"), cut);
        ADOQ_Tmp->open();
        int groupId = 0;
        if (!ADOQ_Tmp->isEmpty()) {
            groupId = ADOQ_Tmp->fieldByName(QStringLiteral("GroupID"))->asInteger();
        } else {
            groupId = AddGroup(*ADOQ_Tmp->connection(), cut, 0);
            FGroupsAdded = true;
        }
        m_groups.insert(cut, groupId);
        return groupId;
    } catch (const std::exception& e) {
        qCWarning(lcExcelImport) << "group lookup failed:" << e.what();
        return selected;
    }
}

void TFm_MapField::StoreCell(vm::Field* field, int code, int row, int column) {
    const QString text = m_book.text(row, column);
    // A number or a date stored is never blank: only the other outcomes need the blank check below.
    switch (code) {
    case SexTarget: {
        const int sex = SexCodeFromText(text);
        if (sex != -1)
            field->setValue(sex);
        else
            field->clear();
        return;
    }
    case BirthDayTarget:
        if (!text.isEmpty() && text != NoDateText) {
            field->setValue(cellDate(text, m_book.dates1904()));
            return;
        }
        break;
    case AddTimeTarget:
    case UpdateTimeTarget:
        if (!text.isEmpty() && text != NoDateText)
            field->setValue(cellDate(text, m_book.dates1904()));
        else
            field->setValue(code == AddTimeTarget ? m_today.addTime : m_today.updateTime);
        return;
    case GroupTarget:
        // A blank cell names no group: the row stays in the selected one, as without the column.
        if (!text.trimmed().isEmpty())
            field->setValue(FindOrCreateGroup(text));
        return;
    default: {
        // Several columns mapped to one text field are joined left to right.
        const QString joined = fitted(field, field->asString() + text.trimmed());
        field->setValue(joined);
        // A text field keeps the text as given; other types may read it otherwise.
        if (field->dataType() == vm::FieldType::Text || field->dataType() == vm::FieldType::Memo) {
            if (joined.trimmed().isEmpty())
                field->clear();
            return;
        }
        break;
    }
    }
    if (field->asString().trimmed().isEmpty())
        field->clear();
}

void TFm_MapField::ImportRow(int row, int selectedGroupId) {
    bool blank = true;
    for (int c = 0; c < 3 && blank; ++c)
        blank = m_book.text(row, c).trimmed().isEmpty();
    if (blank)
        return;
    vm::Dataset* contact = m_sources.contact;
    contact->append();
    m_row.groupId->setValue(selectedGroupId);
    for (int i = 0; i < m_book.columnCount(); ++i) {
        if (vm::Field* field = m_targets.value(i))
            StoreCell(field, m_codes[i], row, i);
    }
    m_row.py->setValue(fitted(m_row.py, GetPinyinInitials(m_row.name->asString()).trimmed()));
    if (m_row.addTime->isNull())
        m_row.addTime->setValue(m_today.addTime);
    if (m_row.updateTime->isNull())
        m_row.updateTime->setValue(m_today.updateTime);
    contact->post();
}

bool TFm_MapField::ImportRows() {
    if (dxMMap->state() != vm::Dataset::State::Browse && dxMMap->isActive())
        dxMMap->post();
    vm::Dataset* contact = m_sources.contact;
    if (!m_book.isOpen() || !contact || !contact->connection()) {
        vm::Dialogs::information(this, ImportFailedText);
        return false;
    }
    // Row i of the mapping list belongs to worksheet column i, whatever the grid's order.
    m_codes.clear();
    const int codeColumn = dxMMap->fieldByName(QStringLiteral("InnerFieldNum"))->index();
    m_targets.clear();
    m_groups.clear();
    for (int i = 0; i < dxMMap->rowCount(); ++i) {
        const int code = dxMMap->valueAt(i, codeColumn).toInt();
        m_codes.append(code);
        m_targets.append(code > NoTarget ? contact->findField(TargetFieldName(code)) : nullptr);
    }
    const int selectedGroupId = SelectedGroupID();
    try {
        m_row = {contact->fieldByName(QStringLiteral("GroupID")), contact->fieldByName(QStringLiteral("PY")),
                 contact->fieldByName(QStringLiteral("Name")), contact->fieldByName(QStringLiteral("AddTime")),
                 contact->fieldByName(QStringLiteral("UpdateTime"))};
    } catch (const std::exception& e) {
        vm::Dialogs::information(this, ImportFailedText + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return false;
    }
    // Today as each field stores it, converted once instead of for every row (a date-time field asks the time
    // zone for the day's start); a value the field refuses is left for the first row to report.
    const auto todayFor = [](const vm::Field* field, const QDate& today) {
        try {
            return field->convert(today);
        } catch (const std::exception&) {
            return QVariant(today);
        }
    };
    const QDate today = vm::Clock::today();
    m_today = {todayFor(m_row.addTime, today), todayFor(m_row.updateTime, today)};

    QApplication::setOverrideCursor(Qt::WaitCursor);
    FGroupsAdded = false;
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    const int rows = m_book.rowCount();
    int row = 1;
    QString failure;
    QString failureDetails;
    dxMMap->disableControls();
    contact->disableControls();
    m_progress = new TFm_ImportProgress(this, rows - 1);
    m_progress->show();
    // The rows are only inserted: their keys come with each insert, and ContactManInfo has no defaults to read.
    const bool readBack = contact->readBackInserts();
    contact->setReadBackInserts(false);
    try {
        vm::Transaction transaction(*contact->connection());
        // Fifty updates show a long import moving; each one paints the window, which costs more than many rows.
        const int step = std::max(ProgressStep, rows / 50);
        for (; row < rows; ++row) {
            ImportRow(row, selectedGroupId);
            if (row % step == 0)
                m_progress->setRow(row);
        }
        m_progress->setRow(rows - 1);
        transaction.commit();
    } catch (const std::exception& e) {
        failure = QStringLiteral("第%1行: %2").arg(row + 1).arg(QString::fromUtf8(e.what()));
        failureDetails = vm::detailsOf(e);
        if (contact->state() != vm::Dataset::State::Browse)
            contact->cancel();
    }
    contact->setReadBackInserts(readBack);
    delete m_progress;
    m_progress = nullptr;
    contact->enableControls();
    dxMMap->enableControls();
    m_book.close();
    QApplication::restoreOverrideCursor();
    // After a failure the list holds rows the database no longer has, and the tree groups it lost.
    if ((FGroupsAdded || !failure.isEmpty()) && m_sources.reloadGroups) {
        try {
            m_sources.reloadGroups();
        } catch (const std::exception& e) {
            qCWarning(lcExcelImport) << "reloading the groups failed:" << e.what();
        }
    }
    if (!failure.isEmpty()) {
        qCWarning(lcExcelImport) << "import failed:" << failure << failureDetails;
        vm::Dialogs::information(this, ImportFailedText + QLatin1Char('\n') + failure, QString(), failureDetails);
        return false;
    }
    return true;
}

void TFm_MapField::BitBtn1Click() {
    ImportRows();
    accept();
}

void TFm_MapField::BitBtn2Click() {
    reject();
}

void ShowExcelImport(QWidget* owner, const ExcelImportSources& sources, const QString& path) {
    TFm_MapField dialog(owner, sources);
    dialog.LoadExcelColumns(path);
    dialog.exec();
}

} // namespace client
