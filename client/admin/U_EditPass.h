#pragma once

#include "platform/ui/FormDialog.h"

class QLineEdit;
class QPushButton;

namespace vm {
class Connection;
class Dataset;
} // namespace vm

namespace client {

// The signed-in user changes their own password.
class TFm_EditPass : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_EditPass(QWidget* parent, vm::Connection* connection);

    QLineEdit* Edt_User = nullptr;
    QLineEdit* Edt_Pass = nullptr;
    QLineEdit* Edt_NewPass = nullptr;
    QLineEdit* Edt_ReNewPass = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    vm::Dataset* ADOQ_User = nullptr;

    void accept() override;

public Q_SLOTS:
    void Btn_OkClick();
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addField(int row, const QString& caption, const QString& name);
    void FormShow();
    // Writes the new password to the signed-in user's row while it is valid; false when there is no such row.
    bool StorePassword(const QString& password);

    bool m_shown = false;
};

// The password change, modal.
void ShowEditPassword(QWidget* parent);

} // namespace client
