#pragma once

#include "platform/ui/FormDialog.h"

namespace vm {
class Connection;
}

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace client {

// The group picker: a read-only copy of the group tree from which one group is chosen.
class TFm_SelectGroup : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_SelectGroup(vm::Connection& connection, QWidget* parent);

    // The chosen GroupID; 0 when none was chosen.
    int SelectedGroupID() const { return m_result; }

    QTreeWidget* TVGroup = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    // OK takes the selected node's group; Cancel and the title bar's close give 0.
    void accept() override;
    void reject() override;

private Q_SLOTS:
    void BtnOKClick();
    void BtnCancelClick();

private:
    void createTree();
    void createButtons();
    void createNote();

    int m_result = 0;
};

// Shows the picker modally over the owner window; the chosen GroupID, or 0.
int SelectGroup(QWidget* owner, vm::Connection& connection);

} // namespace client
