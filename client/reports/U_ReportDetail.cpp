/*
 * Edits the ReportName and Remark fields of the current record behind the data source it is given,
 * through a data-aware edit and memo bound to that source. OK posts a pending edit or insert and
 * accepts; cancel cancels it and rejects. The title bar's close and Esc are routed into the cancel
 * path. The m_closing flag, set just before the dialog really closes, lets those overrides pass
 * the close through instead of cancelling a second time.
 */
#include "client/reports/U_ReportDetail.h"

#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/ui/Application.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

namespace {

// True only while the dataset holds unsaved changes, so post and cancel are never called on a
// dataset in browse state.
bool editing(const vm::Dataset* dataset) {
    return dataset->state() == vm::Dataset::State::Edit || dataset->state() == vm::Dataset::State::Insert;
}

} // namespace

// DS_Report and its dataset must stay valid for the dialog's life: both button handlers
// dereference them without a check.
TFm_ReportDetail::TFm_ReportDetail(QWidget* parent, vm::DataSource* DS_Report)
    : vm::FormDialog(parent, &ApplyFontSize), m_source(DS_Report) {
    setObjectName(QStringLiteral("Fm_ReportDetail"));
    setWindowTitle(QStringLiteral("报表详细"));
    setClientSize(330, 160);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("报表名称"), this);
    DBEdit1 = new vm::DBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DS_Report);
    DBEdit1->setDataField(QStringLiteral("ReportName"));
    Label1->setBuddy(DBEdit1);
    Label2 = new QLabel(QStringLiteral("报表备注"), this);
    DBMemo1 = new vm::DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setDataSource(DS_Report);
    DBMemo1->setDataField(QStringLiteral("Remark"));
    Label2->setBuddy(DBMemo1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 1, 1);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_ReportDetail::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFm_ReportDetail::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* body = new QVBoxLayout(this);
    body->addLayout(grid, 1);
    body->addWidget(bevel);
    body->addLayout(buttons);
}

void TFm_ReportDetail::BitBtn1Click() {
    // A failed post shows the error and returns before m_closing is set, so the dialog stays open
    // with the record still being edited.
    try {
        vm::Dataset* dataset = m_source->dataset();
        if (editing(dataset))
            dataset->post();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    m_closing = true;
    accept();
}

void TFm_ReportDetail::BitBtn2Click() {
    // Unlike OK, a failing cancel still closes the dialog after showing the error.
    try {
        vm::Dataset* dataset = m_source->dataset();
        if (editing(dataset))
            dataset->cancel();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
    // Set before rejecting so that the resulting close passes straight through closeEvent and
    // reject.
    m_closing = true;
    vm::FormDialog::reject();
}

// The title bar's close and Esc cancel like the cancel button.
void TFm_ReportDetail::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        event->ignore();
        BitBtn2Click();
        return;
    }
    vm::FormDialog::closeEvent(event);
}

// Esc lands here; before closing has begun, it runs the cancel handler, which sets m_closing and
// reaches the base reject itself.
void TFm_ReportDetail::reject() {
    if (m_closing)
        vm::FormDialog::reject();
    else
        BitBtn2Click();
}

} // namespace client
