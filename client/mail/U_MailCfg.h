#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QTabWidget;
class QWidget;

namespace vm {
class Connection;
class Dataset;
class DataSource;
class DBEdit;
} // namespace vm

namespace client {

// The mail account shared by every client of the database: the one row of MailCfg. Without edit right the fields
// are read only and OK writes nothing.
class TFm_MailCfg : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_MailCfg(QWidget* parent, vm::Connection* connection);
    ~TFm_MailCfg() override;

    vm::Dataset* ADOQ_MailCfg = nullptr;
    vm::DataSource* DS_MailCfg = nullptr;
    QTabWidget* PageControl1 = nullptr;
    vm::DBEdit* Edt_SenderName = nullptr;
    vm::DBEdit* Edt_MailAddress = nullptr;
    vm::DBEdit* Edt_SmtpAddress = nullptr;
    vm::DBEdit* Edt_UserName = nullptr;
    vm::DBEdit* Edt_Pass = nullptr;

public Q_SLOTS:
    void Edt_MailAddressExit();
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    vm::DBEdit* addField(QWidget* page, int row, const QString& caption, const QString& name, const QString& field);
    void FormCreate();
    void CancelPending();
    bool m_readOnly = false;
    bool m_closing = false;
};

// The account dialog, modal, for one showing.
void ShowMailConfig(QWidget* parent);

} // namespace client
