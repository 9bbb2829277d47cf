#pragma once

#include "client/contacts/CustomFieldDialog.h"

namespace client {

// The captions of CustomField1 to CustomField20.
class TFm_CustomField : public CustomFieldDialog {
    Q_OBJECT
public:
    TFm_CustomField(QWidget* parent, vm::Connection* connection);
};

// Creates the dialog over the parent, shows it modally, frees it.
void ShowCustomFieldDialog(QWidget* parent, vm::Connection* connection);

} // namespace client
