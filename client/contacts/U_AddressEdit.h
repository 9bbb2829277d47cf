#pragma once

#include "platform/ui/FormDialog.h"

class QPushButton;

namespace vm {
class DataSource;
class DBMemo;
} // namespace vm

namespace client {

// A larger box for the contact's address: what is typed goes straight into the row; there is only a close button.
class TFm_AddressEdit : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_AddressEdit(QWidget* parent, vm::DataSource* contact);

    vm::DBMemo* DBMemo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

// Creates the window over the parent, shows it modally, frees it.
void ShowAddressEditor(QWidget* parent, vm::DataSource* contact);

} // namespace client
