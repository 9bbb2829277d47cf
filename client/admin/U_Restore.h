#pragma once

#include "platform/ui/FormDialog.h"

#include <QStorageInfo>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace vm {
class ButtonEdit;
}

namespace client {

// "数据恢复": puts a backup (a database file, or a zip holding "VmAddress.MDB") in place of the database this client
// uses (DataPath), then has the user sign in again.
class TFm_Restore : public vm::FormDialog {
    Q_OBJECT
public:
    // signInAgain: the main window's sign-in after the content was put in (ends the program without a user).
    TFm_Restore(QWidget* parent, std::function<void()> signInAgain);

    vm::ButtonEdit* FileEdit = nullptr;
    QLabel* LblDir = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Free bytes on the disk of a folder; tests stand in for the disk.
    std::function<qint64(const QString&)> FreeSpace = [](const QString& folder) {
        return QStorageInfo(folder).bytesAvailable();
    };

    // "恢复(&R)" and Enter restore first; the dialog closes only after a restore.
    void accept() override;

public Q_SLOTS:
    void FileEditEditButtons0Click();
    void ListBox1DblClick();
    void BitBtn1Click();

private:
    void FormCreate();
    // The database file the chosen backup holds, checked, as a temporary copy in the work folder.
    QString CheckedCopy(const QString& chosen);
    void PutContentIn(const QString& checked);
    void EmptyWorkFolder();

    std::function<void()> m_signInAgain;
};

// The largest database an archive may hold for a restore: its checked copy and the live file grown to its size
// must fit beside the set-aside copy of the database it replaces.
qint64 RestoreSizeLimit(qint64 freeBytes, qint64 currentSize);

void ShowRestoreDialog(QWidget* parent, std::function<void()> signInAgain);

} // namespace client
