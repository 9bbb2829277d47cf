/*
 * Builds the port dialog: two right-aligned edits prefilled from the server and client port
 * settings, with vm::DigitsOnlyFilter installed on each, above OK and Cancel buttons made by the
 * FormDialog base. Any accept path runs BtnOKClick, which writes both edit texts back to the
 * settings before the base closes the dialog. ShowPortDialog runs it modally on the stack.
 */
#include "server/U_Set.h"

#include "platform/ui/DigitsOnlyFilter.h"
#include "server/Settings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace server {

namespace {

QLineEdit* portEdit(QWidget* parent, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    vm::DigitsOnlyFilter::install(edit);
    return edit;
}

} // namespace

TFm_Set::TFm_Set(QWidget* parent) : vm::FormDialog(parent) {
    setObjectName(QStringLiteral("Fm_Set"));
    setWindowTitle(QStringLiteral("端口设置"));
    auto* layout = new QVBoxLayout(this);
    createFields(layout);
    createButtons(layout);
}

void TFm_Set::createFields(QVBoxLayout* layout) {
    auto* form = new QFormLayout;
    EdtServerPort = portEdit(this, QStringLiteral("EdtServerPort"), Settings::ServerPort.text());
    EdtClientPort = portEdit(this, QStringLiteral("EdtClientPort"), Settings::ClientPort.text());
    form->addRow(QStringLiteral("服务器端口"), EdtServerPort);
    form->addRow(QStringLiteral("客户端端口"), EdtClientPort);
    layout->addLayout(form);
}

void TFm_Set::createButtons(QVBoxLayout* layout) {
    vm::FormDialog::createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    // The base owns the buttons; they are fetched back only to keep pointers and give them object
    // names, so they can be looked up by name.
    BtnOK = okButton();
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = cancelButton();
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    layout->addLayout(buttonRow());
}

// Routed through BtnOKClick so that Enter, like the OK button, stores the ports too.
void TFm_Set::accept() {
    BtnOKClick();
}

void TFm_Set::BtnOKClick() {
    Settings::ServerPort.write(EdtServerPort->text());
    Settings::ClientPort.write(EdtClientPort->text());
    // Qualified call: an unqualified accept() would reach the override above and call BtnOKClick
    // again without end.
    vm::FormDialog::accept();
}

void ShowPortDialog(QWidget* parent) {
    TFm_Set dialog(parent);
    // The result is not needed: OK has already written the settings, and Cancel writes nothing.
    dialog.exec();
}

} // namespace server
