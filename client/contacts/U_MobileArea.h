#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vm {
class Connection;
class Dataset;
} // namespace vm

namespace client {

// Tells the area and card type of a mobile number from its first seven digits: the table MobileArea first, the
// supplier's lookup service when the table has no row for them.
class TFm_MobileArea : public vm::FormDialog {
    Q_OBJECT
public:
    inline static const QString NotFoundText = QStringLiteral("未查到有关数据");
    // Begins the answer when the service could not be reached; the reason follows on the next line.
    inline static const QString UnreachableText = QStringLiteral("无法连接手机号码归属地查询服务，未能查询。");
    inline static const QString ServiceNamespace = QStringLiteral("http://www.velmora.example/webserver/");

    TFm_MobileArea(QWidget* parent, vm::Connection* connection);

    QLineEdit* RzEdt_MP = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPlainTextEdit* RzMemo1 = nullptr;
    vm::Dataset* ADOQ_MobileArea = nullptr;
    // Longest wait for the service.
    int serviceTimeoutMs = 30000;

public slots:
    // A database error is not caught here: it reaches the general error display.
    void RzBitBtn1Click();

private:
    void AskService();
};

// The dialog, empty (main menu).
void ShowMobileArea(QWidget* parent, vm::Connection* connection);
// The dialog with the number looked up before it shows; a database error leaves it unshown and goes on up.
void ShowMobileAreaFor(QWidget* parent, vm::Connection* connection, const QString& number);

// The first seven characters of a stored mobile number after the dialling prefixes ("+86", "17951", "17911" and
// then "86") are dropped from its start; empty when seven or fewer are left.
QString MobileNumberPrefix(const QString& mobilePhone);

} // namespace client
