#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vm {
class DataSource;
class DBCheckBox;
class DBEdit;
} // namespace vm

namespace client {

// One user of the list, edited in the list's own row: OK posts it, any other closing cancels it.
class TFm_UserInfo : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_UserInfo(QWidget* parent, vm::DataSource* source);

    QTabWidget* PageControl1 = nullptr;
    vm::DBEdit* DBEdit1 = nullptr;
    vm::DBEdit* DBEdit2 = nullptr;
    QLineEdit* Edt_Pass = nullptr;
    QLabel* Label4 = nullptr;
    vm::DBCheckBox* DBCheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void accept() override;
    void reject() override;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void buildPage();
    bool FormCloseQuery();
    bool Editing() const;
    // Another valid user already has the login name (the sign-in would only ever reach the first).
    bool LoginNameTaken(const QString& loginName) const;

    vm::DataSource* m_source;
};

} // namespace client
