/*
 * Builds a page setup dialog with three groups: paper, margins and columns. It fills them from a
 * Report and writes them back only when OK is pressed. The spin boxes show millimetres while the
 * report stores thousandths of a millimetre, so values are divided by 1000 on the way in and
 * rounded times 1000 on the way out. The paper combo lists the fixed table and then a custom
 * entry. Picking a table entry copies its size into the disabled size boxes, and only the custom
 * entry lets the user edit them.
 */
#include "platform/report/designer/PageSetupDialog.h"

#include "platform/report/Report.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace vm::report {

namespace {

// Width and height are in thousandths of a millimetre, the unit the report uses. That is why the
// constructor can compare them with report.paperWidth() directly.
struct PaperSize {
    const char* name;
    int width;
    int height;
};

// Combo index i stands for papers[i], so the order here is the combo's order. The custom item
// comes right after, at index std::size(papers).
const PaperSize papers[] = {{"A4", 210079, 297127},
                            {"A5", 148000, 210000},
                            {"B5", 176000, 250000},
                            {"信纸", 215900, 279401},
                            {"Legal", 215900, 355600}};

// Three decimals match the report's unit of one thousandth of a millimetre. The parent takes
// ownership of the new box.
QDoubleSpinBox* mm(QWidget* parent, double max) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(3);
    box->setRange(0, max);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Rounds instead of truncating, so 210.079 mm always becomes 210079 even when the double product
// lands just below it.
int units(const QDoubleSpinBox* box) {
    return int(std::lround(box->value() * 1000));
}

} // namespace

PageSetupDialog::PageSetupDialog(Report& report, QWidget* parent) : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* body = new QVBoxLayout(this);

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperBox);
    Paper = new QComboBox(paperBox);
    for (const PaperSize& p : papers)
        Paper->addItem(QString::fromUtf8(p.name));
    // The custom item is appended last, so its index is count() - 1. Both the matching loop and
    // the slot rely on this.
    Paper->addItem(QStringLiteral("自定义"));
    PaperWidth = mm(paperBox, 2000);
    PaperHeight = mm(paperBox, 2000);
    paperForm->addRow(QStringLiteral("纸张名称"), Paper);
    paperForm->addRow(QStringLiteral("宽度"), PaperWidth);
    paperForm->addRow(QStringLiteral("高度"), PaperHeight);
    Portrait = new QRadioButton(QStringLiteral("纵向"), paperBox);
    Landscape = new QRadioButton(QStringLiteral("横向"), paperBox);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(Portrait);
    orientation->addWidget(Landscape);
    paperForm->addRow(QStringLiteral("方向"), orientation);
    body->addWidget(paperBox);

    auto* marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    auto* marginForm = new QFormLayout(marginBox);
    MarginLeft = mm(marginBox, 500);
    MarginTop = mm(marginBox, 500);
    MarginRight = mm(marginBox, 500);
    MarginBottom = mm(marginBox, 500);
    marginForm->addRow(QStringLiteral("左"), MarginLeft);
    marginForm->addRow(QStringLiteral("上"), MarginTop);
    marginForm->addRow(QStringLiteral("右"), MarginRight);
    marginForm->addRow(QStringLiteral("下"), MarginBottom);
    body->addWidget(marginBox);

    auto* columnBox = new QGroupBox(QStringLiteral("分栏"), this);
    auto* columnForm = new QFormLayout(columnBox);
    Columns = new QSpinBox(columnBox);
    Columns->setRange(1, 100);
    ColumnWidth = mm(columnBox, 2000);
    // The special text is shown when the value is at its minimum of 0. A column width of 0
    // therefore displays as this text and is written back as 0.
    ColumnWidth->setSpecialValueText(QStringLiteral("自动"));
    columnForm->addRow(QStringLiteral("栏数"), Columns);
    columnForm->addRow(QStringLiteral("栏宽"), ColumnWidth);
    body->addWidget(columnBox);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // OK writes into the report before closing. Cancel only rejects, so the report stays
    // untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    body->addWidget(buttons);

    // Starts at the custom item and switches to a table entry only on an exact width and height
    // match. For example, a report of 148000 by 210000 selects index 1.
    int index = Paper->count() - 1;
    for (int i = 0; i < int(std::size(papers)); ++i) {
        if (papers[i].width == report.paperWidth() && papers[i].height == report.paperHeight())
            index = i;
    }
    Paper->setCurrentIndex(index);
    // The boxes always show the report's own size: 210079 shows as 210.079 mm.
    PaperWidth->setValue(report.paperWidth() / 1000.0);
    PaperHeight->setValue(report.paperHeight() / 1000.0);
    (report.orientation() == Orientation::Landscape ? Landscape : Portrait)->setChecked(true);
    MarginLeft->setValue(report.marginLeft() / 1000.0);
    MarginTop->setValue(report.marginTop() / 1000.0);
    MarginRight->setValue(report.marginRight() / 1000.0);
    MarginBottom->setValue(report.marginBottom() / 1000.0);
    Columns->setValue(report.columns());
    ColumnWidth->setValue(report.columnWidth() / 1000.0);
    const auto custom = [this](bool on) {
        PaperWidth->setEnabled(on);
        PaperHeight->setEnabled(on);
    };
    // The slot is connected only after the initial index and sizes are set. Otherwise setting the
    // index would overwrite the report's own sizes with the table's.
    custom(index == Paper->count() - 1);
    connect(Paper, &QComboBox::currentIndexChanged, this, [this, custom](int i) {
        // An index of -1 (nothing selected) is treated like the custom item, so papers[] is never
        // indexed out of range.
        const bool isCustom = i < 0 || i >= int(std::size(papers));
        custom(isCustom);
        if (!isCustom) {
            PaperWidth->setValue(papers[i].width / 1000.0);
            PaperHeight->setValue(papers[i].height / 1000.0);
        }
    });
}

void PageSetupDialog::apply() {
    // Clamps each side to at least 10000 units, which is 10 mm. A box left at 0 mm is saved as
    // 10000.
    const int width = std::max(10000, units(PaperWidth));
    const int height = std::max(10000, units(PaperHeight));
    // The stored name is the combo's visible text, which is the custom label when no table entry
    // is chosen.
    m_report.setPaperName(Paper->currentText());
    m_report.setPaperSize(width, height);
    m_report.setOrientation(Landscape->isChecked() ? Orientation::Landscape : Orientation::Portrait);
    m_report.setMargins(units(MarginLeft), units(MarginTop), units(MarginRight), units(MarginBottom));
    m_report.setColumns(Columns->value());
    m_report.setColumnWidth(units(ColumnWidth));
}

} // namespace vm::report
