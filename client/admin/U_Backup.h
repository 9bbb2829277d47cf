#pragma once

#include "platform/ui/FormDialog.h"

class QPushButton;

namespace vm {
class ButtonEdit;
}

namespace client {

// "数据备份": copies the database file this client uses (DataPath) to a backup file.
class TFm_BackUp : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_BackUp(QWidget* parent);

    vm::ButtonEdit* FileEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // "VmAddress" + yyyyMMdd + ".MDB" for the day.
    static QString DefaultBackupName(const QDate& day);

    // OK (and Enter) back up first; the dialog closes only after a copy that succeeded.
    void accept() override;

public Q_SLOTS:
    void FileEditEditButtons0Click();
    void BitBtn1Click();

private:
    void FormCreate();
};

void ShowBackupDialog(QWidget* parent);

} // namespace client
