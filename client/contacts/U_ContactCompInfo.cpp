/*
 * Writes company fields to many contacts with one UPDATE. Each of the five lines is enabled only
 * while its box is ticked. On OK, BatchCompanyStatement turns the ticked lines into one statement
 * over the id list built by ContactIdList. The statement is run on the connection, and the
 * contacts dataset is then closed and reopened so it shows the stored values.
 * ShowBatchCompanyUpdate fills the lines, sets the id list and returns Written.
 */
#include "client/contacts/U_ContactCompInfo.h"

#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/os/Clock.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

namespace {

// Keeps what is typed within the column's GBK bytes, never splitting a character.
void LimitGbk(QLineEdit* edit, int maxBytes) {
    // The last accepted text is shared by the lambda's copies, so an over-long edit can be cut
    // back against it.
    auto previous = std::make_shared<QString>();
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes, previous](const QString& text) {
        if (vm::gbkLength(text) > maxBytes) {
            int cursor = edit->cursorPosition();
            const QString kept = vm::fitTyped(*previous, text, &cursor, maxBytes);
            // setText would emit textChanged again; blocking the signal keeps the handler from
            // running on its own result.
            const QSignalBlocker block(edit);
            edit->setText(kept);
            edit->setCursorPosition(cursor);
            *previous = kept;
            return;
        }
        *previous = text;
    });
}

// Column names in the order of the dialog's lines, CompanyValues and the ticked array; index i of
// each refers to the same field.
const char* const Columns[5] = {"CorpName", "CorpPhone", "CorpPhone2", "FaxNum", "Remark2"};

} // namespace

QString ContactIdList(const QList<int>& ids) {
    // The leading "0" keeps the IN list from being empty: no ids gives "0", and {12, 15} gives
    // "0,12,15".
    QString list = QStringLiteral("0");
    for (int id : ids)
        list += QLatin1Char(',') + QString::number(id);
    return list;
}

BoundStatement BatchCompanyStatement(const QString& idList, const CompanyValues& values, const bool ticked[5]) {
    const QString texts[5] = {values.corpName, values.corpPhone, values.corpPhone2, values.faxNum, values.remark2};
    BoundStatement statement;
    QString clauses;
    for (int i = 0; i < 5; ++i) {
        if (!ticked[i])
            continue;
        const QString column = QLatin1String(Columns[i]);
        // Each clause starts with ", " because it follows "UpdateTime=:UpdateTime". Ticking
        // CorpName and FaxNum gives "Set UpdateTime=:UpdateTime , CorpName=:CorpName,
        // FaxNum=:FaxNum".
        clauses += QStringLiteral(", ") + column + QStringLiteral("=:") + column;
        statement.params.append({column, texts[i]});
    }
    if (clauses.isEmpty())
        return {};
    statement.sql = QStringLiteral("Update ContactManInfo Set UpdateTime=:UpdateTime ") + clauses +
                    QStringLiteral(" Where ContactManID in (") + idList + QStringLiteral(")");
    // UpdateTime is prepended, so it comes first among the parameters, ahead of the ticked columns
    // in line order.
    statement.params.prepend({QStringLiteral("UpdateTime"), vm::Clock::today()});
    return statement;
}

TFm_ContactCompInfo::TFm_ContactCompInfo(QWidget* parent, vm::Connection& connection, vm::Dataset* contacts)
    : vm::FormDialog(parent, ApplyFontSize), m_connection(connection), m_contacts(contacts) {
    setObjectName(QStringLiteral("Fm_ContactCompInfo"));
    setWindowTitle(QStringLiteral("单位信息"));
    setClientSize(348, 197);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(6);
    m_lines = new QGridLayout;
    m_lines->setVerticalSpacing(4);
    layout->addLayout(m_lines);
    // Byte limits per line: 120 for the name, 50 for each phone and the fax, 500 for the remark.
    Edit1 = AddLine(0, QStringLiteral("单位名称"), "Edit1", "Cbx_CorpName", 120, &Cbx_CorpName);
    Edit2 = AddLine(1, QStringLiteral("单位电话"), "Edit2", "Cbx_CorpPhone", 50, &Cbx_CorpPhone);
    Edit3 = AddLine(2, QStringLiteral("单位电话2"), "Edit3", "Cbx_CorpPhone2", 50, &Cbx_CorpPhone2);
    Edit4 = AddLine(3, QStringLiteral("传真"), "Edit4", "Cbx_CorpFax", 50, &Cbx_CorpFax);
    Edit5 = AddLine(4, QStringLiteral("备注"), "Edit5", "Cbx_Remark", 500, &Cbx_Remark);
    m_lines->setColumnStretch(1, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    auto* note = new QLabel(QStringLiteral("选中要修改字段所对应复选框，进行字段内容修改"), this);
    layout->addWidget(note);
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BtnOk = okButton();
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addLayout(buttonRow(Qt::AlignCenter));
}

QLineEdit* TFm_ContactCompInfo::AddLine(int row, const QString& caption, const char* editName, const char* boxName,
                                        int maxBytes, QCheckBox** box) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(editName));
    // Lines start disabled; ticking the box added next to the line enables it.
    edit->setEnabled(false);
    LimitGbk(edit, maxBytes);
    label->setBuddy(edit);
    *box = new QCheckBox(this);
    (*box)->setObjectName(QLatin1String(boxName));
    (*box)->setAccessibleName(caption);
    // Unticking disables the line and keeps what was typed.
    connect(*box, &QCheckBox::toggled, edit, &QLineEdit::setEnabled);
    m_lines->addWidget(label, row, 0, Qt::AlignRight);
    m_lines->addWidget(edit, row, 1);
    m_lines->addWidget(*box, row, 2);
    return edit;
}

void TFm_ContactCompInfo::SetValues(const CompanyValues& values) {
    Edit1->setText(values.corpName);
    Edit2->setText(values.corpPhone);
    Edit3->setText(values.corpPhone2);
    Edit4->setText(values.faxNum);
    Edit5->setText(values.remark2);
}

void TFm_ContactCompInfo::BtnOkClick() {
    const CompanyValues values{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text()};
    const bool ticked[5] = {Cbx_CorpName->isChecked(), Cbx_CorpPhone->isChecked(), Cbx_CorpPhone2->isChecked(),
                            Cbx_CorpFax->isChecked(), Cbx_Remark->isChecked()};
    const BoundStatement statement = BatchCompanyStatement(FContactIDs, values, ticked);
    // With nothing ticked the dialog closes without writing, and Written stays false.
    if (statement.sql.isEmpty()) {
        // The base accept is called directly, because accept() is overridden to call BtnOkClick
        // and would recurse.
        vm::FormDialog::accept();
        return;
    }
    try {
        m_connection.execute(statement.sql, statement.params);
    } catch (const std::exception& e) {
        // One statement: nothing was written, and the dialog stays for another try.
        vm::Application::ShowException(e);
        return;
    }
    // The write already happened, so a failed reopen is only reported: Written is still set and
    // the dialog still closes.
    try {
        if (m_contacts) {
            m_contacts->close();
            m_contacts->open();
        }
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
    Written = true;
    vm::FormDialog::accept();
}

void TFm_ContactCompInfo::accept() {
    // Any accept, from the OK button or otherwise, goes through the write.
    BtnOkClick();
}

bool ShowBatchCompanyUpdate(QWidget* owner, vm::Connection& connection, vm::Dataset* contacts, const QString& idList,
                            const CompanyValues& values) {
    // The dialog lives on the stack, so Written is read after exec returns and before the dialog
    // is destroyed.
    TFm_ContactCompInfo dialog(owner, connection, contacts);
    dialog.SetValues(values);
    dialog.FContactIDs = idList;
    dialog.exec();
    return dialog.Written;
}

} // namespace client
