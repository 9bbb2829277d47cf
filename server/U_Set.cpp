#include "server/U_Set.h"

#include "platform/ui/DigitsOnlyFilter.h"
#include "server/U_Common.h"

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

TFm_Set::TFm_Set(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_Set"));
    setWindowTitle(QStringLiteral("端口设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    createFields(layout);
    createButtons(layout);
    adjustSize();
    CentreOnDesktop(this);
}

void TFm_Set::createFields(QVBoxLayout* layout) {
    auto* form = new QFormLayout;
    EdtServerPort =
        portEdit(this, QStringLiteral("EdtServerPort"),
                 ReadIniString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QStringLiteral("5989")));
    EdtClientPort =
        portEdit(this, QStringLiteral("EdtClientPort"),
                 ReadIniString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("5988")));
    form->addRow(QStringLiteral("服务器端口"), EdtServerPort);
    form->addRow(QStringLiteral("客户端端口"), EdtClientPort);
    layout->addLayout(form);
}

void TFm_Set::createButtons(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addStretch();
    row->addWidget(BtnOK);
    row->addWidget(BtnCancel);
    layout->addLayout(row);
    connect(BtnOK, &QPushButton::clicked, this, &TFm_Set::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_Set::BtnOKClick() {
    WriteIniString(QStringLiteral("ServicePort"), QStringLiteral("Server"), EdtServerPort->text());
    WriteIniString(QStringLiteral("ServicePort"), QStringLiteral("Client"), EdtClientPort->text());
    accept();
}

void ShowPortDialog(QWidget* parent) {
    TFm_Set dialog(parent);
    dialog.exec();
}

} // namespace server
