/*
 * Runs a two-page wizard that writes contacts into an .xls workbook. Page one takes the file name,
 * typed or chosen in a save dialog; page two lists 18 fixed and 20 custom fields as checkable
 * items, backed row for row by the in-memory table dxMInnerField. Finishing maps each checked item
 * to a field of the dataset FExportMode picks, asks before replacing a file, and feeds the rows
 * through ExportTable into XlsWriter. A failure closes the wizard with reject and stays in
 * m_failure, which ShowExportAddress throws after exec returns.
 */
#include "client/exchange/U_ExportAddress.h"

#include "client/core/U_Common.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"
#include "platform/office/XlsWriter.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

namespace client {

namespace {

// Indices into Notebook1, matching the order in which CreateFirstPage and CreateSecondPage add
// their pages.
constexpr int FirstPage = 0;
constexpr int SecondPage = 1;
// CustomField1 to CustomField20, captioned from the columns FieldName1 to FieldName20 of the
// custom-field set.
constexpr int CustomFieldCount = 20;
// The gauge is repainted after this many rows.
constexpr int GaugeStep = 100;

// The rows of the export set as the workbook's table: each value the field's text, read without moving the
// set's cursor, so the list keeps its current row and selection.
class ExportTable : public vm::TableSource {
public:
    // One workbook column: its header, the dataset field read for it, and whether the value is a
    // sex code to be shown as text.
    struct Column {
        QString caption;
        const vm::Field* field;
        bool sex;
    };

    ExportTable(const vm::Dataset* set, QList<Column> columns, QProgressBar* gauge)
        : m_set(set), m_columns(std::move(columns)), m_gauge(gauge) {}

    int columnCount() const override { return int(m_columns.size()); }
    int rowCount() const override { return m_set->recordCount(); }
    QString header(int column) const override { return m_columns[column].caption; }
    QVariant value(int row, int column) const override {
        // The gauge moves only when column 0 of a row divisible by GaugeStep is read: rows 0, 100
        // and 200 set it to 1, 101 and 201, and repaint draws it at once.
        if (column == 0 && row % GaugeStep == 0) {
            m_gauge->setValue(row + 1);
            m_gauge->repaint();
        }
        const Column& c = m_columns[column];
        // The value is read by row index and field index, then turned into text by the field's
        // data type, so every cell reaches the workbook as text.
        const QString text = vm::Field::toText(m_set->valueAt(row, c.field->index()), c.field->dataType());
        return c.sex ? SexTextFromCode(text) : text;
    }

private:
    const vm::Dataset* m_set;
    QList<Column> m_columns;
    QProgressBar* m_gauge;
};

} // namespace

QString SexTextFromCode(const QString& text) {
    if (text.isEmpty())
        return text;
    return text == QStringLiteral("1") ? QStringLiteral("男") : QStringLiteral("女");
}

// LoadExportFields fills ListView1, so it must follow CreateSecondPage; ShowPage touches
// BtnPriorStep and BtnNextStep, so CreateButtonRow must come first.
TFm_ExportAddress::TFm_ExportAddress(QWidget* owner, const ExportSources& sources)
    : vm::FormDialog(owner, ApplyFontSize), m_sources(sources) {
    setObjectName(QStringLiteral("Fm_ExportAddress"));
    setWindowTitle(QStringLiteral("导出地址本"));
    setClientSize(520, 340);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    CreatePicturePanel(this);
    body->addWidget(Image1);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    body->addWidget(Notebook1, 1);
    CreateFirstPage();
    CreateSecondPage();
    CreateButtonRow(this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BtnPriorStep);
    row->addWidget(BtnNextStep);
    row->addWidget(BtnCancel);
    layout->addLayout(row);
    LoadExportFields();
    ShowPage(FirstPage);
}

void TFm_ExportAddress::CreatePicturePanel(QWidget* parent) {
    Image1 = new QLabel(parent);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(130);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAutoFillBackground(true);
    Image1->setStyleSheet(QStringLiteral("QLabel#Image1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #2f5f9f, stop:1 #9fc3ea); }"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(64, 64));
    Image1->setAccessibleName(QStringLiteral("导出"));
}

void TFm_ExportAddress::CreateFirstPage() {
    FirtStep = new QWidget(Notebook1);
    FirtStep->setObjectName(QStringLiteral("FirtStep"));
    auto* layout = new QVBoxLayout(FirtStep);
    Label1 = new QLabel(QStringLiteral("导出文件保存为:"), FirtStep);
    Label1->setObjectName(QStringLiteral("Label1"));
    MyButtonEdit1 = new vm::ButtonEdit(FirtStep);
    MyButtonEdit1->setObjectName(QStringLiteral("MyButtonEdit1"));
    Label1->setBuddy(MyButtonEdit1);
    connect(MyButtonEdit1, &vm::ButtonEdit::buttonClicked, this, &TFm_ExportAddress::MyButtonEdit1ButtonClick);
    layout->addSpacing(30);
    layout->addWidget(Label1);
    layout->addWidget(MyButtonEdit1);
    layout->addStretch(1);
    Notebook1->addWidget(FirtStep);
}

void TFm_ExportAddress::CreateSecondPage() {
    SecondStep = new QWidget(Notebook1);
    SecondStep->setObjectName(QStringLiteral("SecondStep"));
    auto* layout = new QVBoxLayout(SecondStep);
    Label2 = new QLabel(QStringLiteral("请选择要输出的字段:"), SecondStep);
    Label2->setObjectName(QStringLiteral("Label2"));
    ListView1 = new QListWidget(SecondStep);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFlow(QListView::TopToBottom);
    ListView1->setWrapping(true);
    ListView1->setResizeMode(QListView::Adjust);
    Label2->setBuddy(ListView1);
    auto* buttons = new QHBoxLayout;
    BtnSelectAll = new QPushButton(QStringLiteral("全部选中"), SecondStep);
    BtnSelectAll->setObjectName(QStringLiteral("BtnSelectAll"));
    BtnSelectNone = new QPushButton(QStringLiteral("取消选择"), SecondStep);
    BtnSelectNone->setObjectName(QStringLiteral("BtnSelectNone"));
    connect(BtnSelectAll, &QPushButton::clicked, this, &TFm_ExportAddress::BtnSelectAllClick);
    connect(BtnSelectNone, &QPushButton::clicked, this, &TFm_ExportAddress::BtnSelectNoneClick);
    buttons->addWidget(BtnSelectAll);
    buttons->addWidget(BtnSelectNone);
    buttons->addStretch(1);
    LblMsg = new QLabel(SecondStep);
    LblMsg->setObjectName(QStringLiteral("LblMsg"));
    LblMsg->hide();
    Gauge1 = new QProgressBar(SecondStep);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setAccessibleName(QStringLiteral("导出进度"));
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    Gauge1->hide();
    layout->addWidget(Label2);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    layout->addWidget(LblMsg);
    layout->addWidget(Gauge1);
    Notebook1->addWidget(SecondStep);
}

void TFm_ExportAddress::CreateButtonRow(QWidget* parent) {
    BtnPriorStep = new QPushButton(QStringLiteral("上一步"), parent);
    BtnPriorStep->setObjectName(QStringLiteral("BtnPriorStep"));
    BtnNextStep = new QPushButton(QStringLiteral("下一步"), parent);
    BtnNextStep->setObjectName(QStringLiteral("BtnNextStep"));
    BtnNextStep->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), parent);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnPriorStep, &QPushButton::clicked, this, &TFm_ExportAddress::BtnPriorStepClick);
    connect(BtnNextStep, &QPushButton::clicked, this, &TFm_ExportAddress::BtnNextStepClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFm_ExportAddress::reject);
}

// Appends and posts one row. Numbers run 1, 2, 3 in list order, which ExportToExcel relies on when
// it maps list item k to number k + 1.
void TFm_ExportAddress::AddExportField(int number, const QString& field, const QString& caption, bool selected) {
    dxMInnerField->append();
    dxMInnerField->fieldByName(QStringLiteral("InnerFieldNum"))->setValue(number);
    dxMInnerField->fieldByName(QStringLiteral("InnerEnFieldName"))->setValue(field);
    dxMInnerField->fieldByName(QStringLiteral("InnerFieldName"))->setValue(caption);
    dxMInnerField->fieldByName(QStringLiteral("IsSel"))->setValue(selected ? 1 : 0);
    dxMInnerField->post();
}

void TFm_ExportAddress::LoadExportFields() {
    // The table's fields are defined on the first call only; every call closes and reopens it
    // before adding rows.
    if (!dxMInnerField) {
        dxMInnerField = new vm::MemData(this);
        dxMInnerField->setObjectName(QStringLiteral("dxMInnerField"));
        dxMInnerField->addField(QStringLiteral("InnerFieldNum"), vm::FieldType::Integer);
        dxMInnerField->addField(QStringLiteral("InnerEnFieldName"), vm::FieldType::Text, 50);
        dxMInnerField->addField(QStringLiteral("InnerFieldName"), vm::FieldType::Text, 50);
        dxMInnerField->addField(QStringLiteral("IsSel"), vm::FieldType::Integer);
    }
    dxMInnerField->close();
    dxMInnerField->open();
    static const struct {
        const char* field;
        const char* caption;
        bool selected;
    } fixed[] = {
        {"Name", "姓名", true},
        {"Sex", "性别", false},
        {"BirthDay", "生日", false},
        {"Address", "地址", true},
        {"ZipCode", "邮编", false},
        {"CorpName", "单位名称", true},
        {"CorpPhone", "单位电话1", false},
        {"CorpPhone2", "单位电话2", true},
        {"PersonPhone", "家庭电话1", false},
        {"PersonPhone2", "家庭电话2", false},
        {"FaxNum", "传真", false},
        {"MobilePhone", "手机", true},
        {"EMail", "EMail", true},
        {"Url", "主页", false},
        {"OICQ", "QQ", false},
        {"MSN", "MSN", false},
        {"GroupName", "所在分组", false},
        {"Remark2", "备注", false},
    };
    int number = 0;
    for (const auto& f : fixed)
        AddExportField(++number, QString::fromUtf8(f.field), QString::fromUtf8(f.caption), f.selected);
    vm::Dataset* custom = m_sources.customField;
    // Captions come from the custom-field set only when it is open and not empty; otherwise, and
    // for a missing FieldNameN column, the item is listed with an empty caption.
    const bool captions = custom && custom->isActive() && !custom->isEmpty();
    for (int n = 1; n <= CustomFieldCount; ++n) {
        const vm::Field* caption = captions ? custom->findField(QStringLiteral("FieldName%1").arg(n)) : nullptr;
        AddExportField(++number, QStringLiteral("CustomField%1").arg(n), caption ? caption->asString() : QString(),
                       false);
    }
    ListView1->clear();
    // Column 2 is InnerFieldName and column 3 IsSel; item k of the list shows table row k, checked
    // when IsSel is 1.
    for (int row = 0; row < dxMInnerField->rowCount(); ++row) {
        auto* item = new QListWidgetItem(dxMInnerField->valueAt(row, 2).toString(), ListView1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(dxMInnerField->valueAt(row, 3).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

QString TFm_ExportAddress::ExportFieldName(int number) const {
    // Searches InnerFieldNum for the number and returns that row's InnerEnFieldName; for example 4
    // gives "Address" and 19 gives "CustomField1".
    return dxMInnerField->lookup(QStringLiteral("InnerFieldNum"), {number}, QStringLiteral("InnerEnFieldName"))
        .toString();
}

void TFm_ExportAddress::ShowPage(int page) {
    Notebook1->setCurrentIndex(page);
    // Back shows only on page two, where Next reads as finish, so one button both advances and
    // exports.
    BtnPriorStep->setVisible(page == SecondPage);
    BtnNextStep->setText(page == SecondPage ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TFm_ExportAddress::BtnNextStepClick() {
    if (Notebook1->currentIndex() == FirstPage) {
        // Page one checks only that some name was typed; the file itself is examined on finish.
        if (MyButtonEdit1->text().isEmpty()) {
            vm::Dialogs::information(this, QStringLiteral("请先输入要导出的文件名!"));
            return;
        }
        ShowPage(SecondPage);
        return;
    }
    // The result is not needed here: ExportToExcel closes the wizard itself after a write or a
    // failure, and leaves it open after a message or a refused replacement.
    ExportToExcel();
}

void TFm_ExportAddress::BtnPriorStepClick() {
    ShowPage(FirstPage);
}

void TFm_ExportAddress::MyButtonEdit1ButtonClick() {
    const QString start =
        MyButtonEdit1->text().isEmpty() ? TargetPath(DefaultFileName) : TargetPath(MyButtonEdit1->text());
    const QString path = vm::Dialogs::getSaveFileName(this, QString(), start, QStringLiteral("Excel文件(*.xls)"));
    if (path.isEmpty())
        return;
    // A cancelled dialog changes nothing. m_picked lets ExportToExcel skip its own replace
    // question for this exact path.
    MyButtonEdit1->setText(path);
    m_picked = path;
}

void TFm_ExportAddress::BtnSelectAllClick() {
    for (int i = 0; i < ListView1->count(); ++i)
        ListView1->item(i)->setCheckState(Qt::Checked);
}

void TFm_ExportAddress::BtnSelectNoneClick() {
    for (int i = 0; i < ListView1->count(); ++i)
        ListView1->item(i)->setCheckState(Qt::Unchecked);
}

// For example "book" gains ".xls" and, being relative, becomes book.xls in the documents folder;
// "x.txt" keeps its suffix, as only a missing one is added.
QString TFm_ExportAddress::TargetPath(const QString& typed) {
    QString path = typed;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");
    if (QFileInfo(path).isRelative())
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath(path);
    return QDir::cleanPath(path);
}

bool TFm_ExportAddress::ExportToExcel() {
    QList<ExportTable::Column> columns;
    // Mode 2 reads the selected rows; any other value reads the current list.
    vm::Dataset* set = FExportMode == 2 ? m_sources.exportSet : m_sources.contact;
    // Checked items are taken in list order, which becomes the column order, and item k is field
    // number k + 1.
    for (int k = 0; k < ListView1->count(); ++k) {
        if (ListView1->item(k)->checkState() != Qt::Checked)
            continue;
        const QString name = ExportFieldName(k + 1);
        const vm::Field* field = set && set->isActive() ? set->findField(name) : nullptr;
        // A checked field the set lacks, or a missing or closed set, drops all columns and keeps
        // the failure, so the write is skipped and the wizard closes.
        if (!field) {
            m_failure = QStringLiteral("导出数据中没有字段%1").arg(name);
            columns.clear();
            break;
        }
        columns.append({ListView1->item(k)->text(), field, name == QStringLiteral("Sex")});
    }
    // Only no checked item leads here; the wizard stays open for another choice.
    if (columns.isEmpty() && m_failure.isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("请选择要输出的列"));
        return false;
    }
    const QString path = TargetPath(MyButtonEdit1->text());
    // Asked only when no failure is pending and an existing file was typed rather than picked: a
    // path equal to TargetPath(m_picked) came from the save dialog.
    if (m_failure.isEmpty() && path != TargetPath(m_picked) && QFileInfo::exists(path) &&
        !vm::Dialogs::confirm(this, QStringLiteral("文件%1已经存在，要替换它吗？").arg(path))) {
        return false;
    }

    if (m_failure.isEmpty()) {
        LblMsg->setText(QStringLiteral("正在导出数据，请稍候。。。"));
        LblMsg->show();
        // At least 0..1, so an empty set still gives a valid range; the start value 1 matches the
        // row + 1 that ExportTable sets.
        Gauge1->setRange(0, std::max(1, set->recordCount()));
        Gauge1->setValue(1);
        Gauge1->show();
        repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        vm::XlsWriter::Options options;
        options.sheetName = QStringLiteral("Sheet1");
        options.textCells = true;
        options.columnWidth = 12;
        options.centredHeader = true;
        QString error;
        set->disableControls();
        if (vm::XlsWriter::write(path, ExportTable(set, columns, Gauge1), options, &error))
            m_written = path;
        else
            m_failure = error;
        set->enableControls();
        QApplication::restoreOverrideCursor();
        LblMsg->hide();
        Gauge1->hide();
    }
    // Both the missing-field failure and a failed write end here, closing the wizard;
    // ShowExportAddress turns the text into an exception.
    if (!m_failure.isEmpty()) {
        reject();
        return false;
    }
    // The wizard is closed before the message, which is therefore parented to the owner; m_written
    // holds the path just written.
    accept();
    vm::Dialogs::information(parentWidget(), QStringLiteral("数据已导出到") + m_written);
    return true;
}

void ShowExportAddress(QWidget* owner, const ExportSources& sources, int mode) {
    TFm_ExportAddress wizard(owner, sources);
    // The mode must be set before exec, since ExportToExcel reads it only when the user finishes.
    wizard.FExportMode = mode;
    wizard.exec();
    // Read after exec returns; a cancel or a successful export leaves it empty, so nothing is
    // thrown.
    if (!wizard.Failure().isEmpty())
        throw std::runtime_error(wizard.Failure().toStdString());
}

} // namespace client
