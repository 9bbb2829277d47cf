#pragma once

#include <QDialog>

namespace vm {
class Connection;
}

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace client {

// The group picker: a read-only copy of the group tree from which one group is chosen.
class TFm_SelectGroup : public QDialog {
    Q_OBJECT
public:
    explicit TFm_SelectGroup(vm::Connection& connection, QWidget* parent = nullptr);

    // The chosen GroupID; 0 when none was chosen.
    int SelectedGroupID() const { return m_result; }

    QTreeWidget* TVGroup = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

private Q_SLOTS:
    void BtnOKClick();
    void BtnCancelClick();

private:
    void createTree();
    void createButtons();
    void createNote();

    int m_result = 0;
};

// Shows the picker modally; the chosen GroupID, or 0.
int SelectGroup(vm::Connection& connection);

} // namespace client
