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

TFm_ServerSet::TFm_ServerSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_ServerSet"));
    setWindowTitle(QStringLiteral("服务器设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    buildFields();
    buildButtons();
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyFontSize(this);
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
    static_cast<QBoxLayout*>(layout())->addLayout(m_fields);
}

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
    auto* row = new QHBoxLayout;
    row->addStretch();
    Btn_Ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setDefault(true);
    Btn_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    row->addWidget(Btn_Ok);
    row->addWidget(Btn_Cancel);
    row->addStretch();
    static_cast<QBoxLayout*>(layout())->addLayout(row);
    connect(Btn_Ok, &QPushButton::clicked, this, &TFm_ServerSet::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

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
    accept();
}

} // namespace client
