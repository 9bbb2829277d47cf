#pragma once

#include "platform/ui/FormDialog.h"

class QPushButton;

namespace vm {
class DataSource;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace vm

namespace client {

// One contact record entered or changed on the current row of the record list handed in. OK posts the row
// (a person is required); every other way out cancels its pending change, so a new record never confirmed is
// dropped.
class TFm_ContactInfoEdit : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_ContactInfoEdit(QWidget* owner, vm::DataSource* records);
    ~TFm_ContactInfoEdit() override;

    vm::DBDateEdit* DBDateEdit1 = nullptr; // ContactDate
    vm::DBEdit* Edt_ContactMan = nullptr;  // ContactMan
    vm::DBEdit* DBEdit2 = nullptr;         // ContactType
    vm::DBComboBox* DBComboBox1 = nullptr; // ContactMethod
    vm::DBEdit* DBEdit3 = nullptr;         // ContactAddress
    vm::DBMemo* DBMemo1 = nullptr;         // ContactContent
    vm::DBMemo* DBMemo2 = nullptr;         // Remark
    QPushButton* BitBtn1 = nullptr;        // "确定(&O)"
    QPushButton* BitBtn2 = nullptr;        // "取消(&C)"

    static const QString PersonMissing;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

public:
    void accept() override;
    void reject() override;

private:
    void FormDestroy();
    void CancelPending();

    vm::DataSource* m_records;
};

} // namespace client
