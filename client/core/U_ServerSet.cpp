/*
 * The server settings dialog: an address edit and two port edits, filled from the settings when it
 * is created and written back on OK. The port edits carry the DigitsOnlyFilter. Cancel leaves
 * every setting unchanged, and the connection exchange reads whatever is stored on its next
 * attempt.
 */
#include "client/core/U_ServerSet.h"

#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/ui/DigitsOnlyFilter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

TFm_ServerSet::TFm_ServerSet(QWidget* parent) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_ServerSet"));
    setWindowTitle(QStringLiteral("服务器设置"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    buildFields();
    buildButtons();
    FormCreate();
}

void TFm_ServerSet::buildFields() {
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(6);
    m_fields->setVerticalSpacing(10);

    auto* serverLabel = new QLabel(QStringLiteral("服务器地址："), this);
    Edt_Server = new QLineEdit(this);
    Edt_Server->setObjectName(QStringLiteral("Edt_Server"));
    Edt_Server->setMinimumWidth(150);
    serverLabel->setBuddy(Edt_Server);
    auto* hint = new QLabel(QStringLiteral("(输入服务器IP)"), this);
    hint->setStyleSheet(QStringLiteral("color: blue;"));
    m_fields->addWidget(serverLabel, 0, 0, Qt::AlignRight);
    m_fields->addWidget(Edt_Server, 0, 1);
    m_fields->addWidget(hint, 0, 2);

    EdtServerPort = addPortEdit(QStringLiteral("服务器端口："), QStringLiteral("EdtServerPort"), 1);
    EdtClientPort = addPortEdit(QStringLiteral("本机端口："), QStringLiteral("EdtClientPort"), 2);
    // layout() is the QVBoxLayout made in the constructor, so this cast holds only because
    // buildFields runs after it is created.
    static_cast<QBoxLayout*>(layout())->addLayout(m_fields);
}

// Adds a right-aligned port edit with its buddy label in the given grid row: 1 for the server port
// and 2 for the local port, below the address in row 0.
QLineEdit* TFm_ServerSet::addPortEdit(const QString& caption, const QString& name, int row) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(90);
    vm::DigitsOnlyFilter::install(edit);
    label->setBuddy(edit);
    m_fields->addWidget(label, row, 0, Qt::AlignRight);
    m_fields->addWidget(edit, row, 1, Qt::AlignLeft);
    return edit;
}

void TFm_ServerSet::buildButtons() {
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    Btn_Ok = okButton();
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel = cancelButton();
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Added after the field grid, so the buttons sit below the fields.
    static_cast<QBoxLayout*>(layout())->addLayout(buttonRow(Qt::AlignHCenter));
}

// Shows the stored values, with the address taken from GetServerIP.
void TFm_ServerSet::FormCreate() {
    Edt_Server->setText(GetServerIP());
    EdtServerPort->setText(Settings::ServerPort.text());
    EdtClientPort->setText(Settings::ClientPort.text());
}

// Written unchecked: the next connection attempt tells whether the values work.
void TFm_ServerSet::Btn_OkClick() {
    Settings::ServerIP.write(Edt_Server->text());
    Settings::ServerPort.write(EdtServerPort->text());
    Settings::ClientPort.write(EdtClientPort->text());
    vm::FormDialog::accept();
}

// OK and Enter both go through Btn_OkClick, which calls the base accept itself.
void TFm_ServerSet::accept() {
    Btn_OkClick();
}

} // namespace client
