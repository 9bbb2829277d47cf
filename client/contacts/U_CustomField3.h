#pragma once

#include "client/contacts/CustomFieldDialog.h"

namespace client {

// The captions of CustomField41 to CustomField50.
class TFm_CustomField3 : public CustomFieldDialog {
    Q_OBJECT
public:
    TFm_CustomField3(QWidget* parent, vm::Connection* connection);
};

// Creates the dialog over the parent, shows it modally, frees it.
void ShowCustomField3Dialog(QWidget* parent, vm::Connection* connection);

} // namespace client
