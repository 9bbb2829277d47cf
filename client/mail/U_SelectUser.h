#pragma once

#include "platform/ui/FormDialog.h"

#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vm {
class Connection;
}

namespace client {

// The recipient picker: every contact with a mail address on the left, the chosen ones on the right.
class TFm_SelectUser : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_SelectUser(QWidget* parent, vm::Connection* connection);

    QLabel* Label1 = nullptr;
    QTreeWidget* ListView1 = nullptr; // candidates: name, address, hidden ContactManID
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_AddAll = nullptr;
    QTreeWidget* ListView2 = nullptr; // chosen: name, address

    // The chosen addresses joined by ";", set by OK; empty otherwise.
    QString FChosenAddresses;

    bool IsRecipientListed(const QString& address) const;
    void AddSelectedRecipient();

public Q_SLOTS:
    void Btn_AddClick();
    void Btn_AddAllClick();
    void ListView1DblClick();
    void accept() override;

private:
    QTreeWidget* createList(const QString& name, const QString& accessibleName);
    void FormCreate(vm::Connection* connection);
    void AddRecipient(const QTreeWidgetItem* candidate);
};

// Shows the picker; the chosen addresses joined by ";", empty when none were chosen or the picker was cancelled
// (chosen tells which).
QString SelectRecipients(QWidget* parent, vm::Connection* connection, bool* chosen = nullptr);

} // namespace client
