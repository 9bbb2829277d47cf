/*
 * Looks up where a mobile number is registered, and its card type, from the number's first seven
 * digits. The button handler queries the MobileArea table through the dialog's own dataset and
 * writes the first row's area and card type into the read-only memo. When the table has no row, it
 * falls through to the SOAP lookup service whose address comes from Settings. Two helpers show the
 * dialog either empty or with a number already looked up, and MobileNumberPrefix cuts a stored
 * number down to the seven digits the lookup takes.
 */
#include "client/contacts/U_MobileArea.h"

#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/data/Dataset.h"
#include "platform/net/SoapClient.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcMobileArea, "vm.client.mobilearea")

namespace client {

TFm_MobileArea::TFm_MobileArea(QWidget* parent, vm::Connection* connection) : vm::FormDialog(parent, &ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_MobileArea"));
    setWindowTitle(QStringLiteral("手机号码归属地查询"));

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("手机号码前七位："), this);
    RzEdt_MP = new QLineEdit(this);
    RzEdt_MP->setObjectName(QStringLiteral("RzEdt_MP"));
    // The lookup takes at most seven characters; shorter input is still sent as typed.
    RzEdt_MP->setMaxLength(7);
    label->setBuddy(RzEdt_MP);
    RzBitBtn1 = new QPushButton(OkText, this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzMemo1 = new QPlainTextEdit(this);
    RzMemo1->setObjectName(QStringLiteral("RzMemo1"));
    RzMemo1->setReadOnly(true);
    RzMemo1->setAccessibleName(QStringLiteral("查询结果"));
    RzMemo1->setFixedHeight(90);
    layout->addWidget(label, 0, 0);
    layout->addWidget(RzEdt_MP, 0, 1);
    layout->addWidget(RzBitBtn1, 0, 2);
    layout->addWidget(RzMemo1, 1, 0, 1, 3);
    setClientSize(320, 140);

    ADOQ_MobileArea = new vm::Dataset(this);
    ADOQ_MobileArea->setObjectName(QStringLiteral("ADOQ_MobileArea"));
    ADOQ_MobileArea->setConnection(connection);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TFm_MobileArea::RzBitBtn1Click);
}

void TFm_MobileArea::RzBitBtn1Click() {
    const QString prefix = RzEdt_MP->text();
    // Closed first so that the new statement and parameter take effect when the dataset reopens.
    ADOQ_MobileArea->close();
    ADOQ_MobileArea->setSql(QStringLiteral("Select * from MobileArea Where num=:num"));
    ADOQ_MobileArea->setParameter(QStringLiteral("num"), prefix);
    ADOQ_MobileArea->open();
    // The memo is cleared only here. On the service path a success is therefore appended to an
    // empty memo, while a failure replaces the contents through setPlainText.
    RzMemo1->clear();
    if (!ADOQ_MobileArea->isEmpty()) {
        ADOQ_MobileArea->first();
        RzMemo1->appendPlainText(QStringLiteral("所在地区：") +
                                 ADOQ_MobileArea->fieldByName(QStringLiteral("Area"))->asString());
        RzMemo1->appendPlainText(QStringLiteral("卡 类 型：") +
                                 ADOQ_MobileArea->fieldByName(QStringLiteral("CardType"))->asString());
        return;
    }
    AskService();
}

void TFm_MobileArea::AskService() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every exit from this method, including an exception thrown
    // by the call.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    vm::SoapClient soap(QUrl(Settings::MPSearchURL.text()), ServiceNamespace);
    soap.setTimeout(serviceTimeoutMs);
    // MachineCode is sent empty and the verify code comes from Settings; only SearchResult is read
    // back from the answer.
    const vm::SoapClient::Result answer =
        soap.call(QStringLiteral("Search"),
                  {{QStringLiteral("MachineCode"), QString()},
                   {QStringLiteral("VerifyCode"), Settings::MPSearchVerifyCode.text()},
                   {QStringLiteral("mpHeader"), RzEdt_MP->text()}},
                  {QStringLiteral("SearchResult")});
    if (!answer.ok) {
        qCWarning(lcMobileArea) << "lookup service:" << answer.error;
        // Only the service's own refusal means the number is unknown; no answer at all is not "not found".
        RzMemo1->setPlainText(answer.answered ? NotFoundText : UnreachableText + u'\n' + answer.error);
        return;
    }
    QString text = answer.values.value(QStringLiteral("SearchResult"));
    // The service separates lines with "||", so "A||B" shows as two lines.
    text.replace(QStringLiteral("||"), QStringLiteral("\n"));
    RzMemo1->appendPlainText(text);
}

void ShowMobileArea(QWidget* parent, vm::Connection* connection) {
    TFm_MobileArea dialog(parent, connection);
    dialog.exec();
}

void ShowMobileAreaFor(QWidget* parent, vm::Connection* connection, const QString& number) {
    TFm_MobileArea dialog(parent, connection);
    // The lookup runs before exec, so a database error escapes before the dialog shows, and the
    // dialog is destroyed as the exception leaves.
    dialog.RzEdt_MP->setText(number);
    dialog.RzBitBtn1Click();
    dialog.exec();
}

QString MobileNumberPrefix(const QString& mobilePhone) {
    QString number = mobilePhone;
    // Only where they begin the number: "13817951234" keeps its digits.
    static const QStringList dialling{QStringLiteral("+86"), QStringLiteral("17951"), QStringLiteral("17911")};
    // Repeats until a whole pass cuts nothing, so stacked prefixes are all removed:
    // "17951+8613812345678" loses "17951" and then, in the next pass, "+86", leaving
    // "13812345678".
    for (bool cut = true; cut;) {
        cut = false;
        for (const QString& prefix : dialling) {
            if (number.startsWith(prefix)) {
                number.remove(0, prefix.size());
                cut = true;
            }
        }
    }
    // A bare "86" is cut only once, after the loop: "8613812345678" becomes "13812345678", and its
    // first seven characters, "1381234", are returned.
    if (number.startsWith(QStringLiteral("86")))
        number.remove(0, 2);
    return number.size() > 7 ? number.left(7) : QString();
}

} // namespace client
