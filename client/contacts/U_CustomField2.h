#pragma once

#include "client/contacts/CustomFieldDialog.h"

namespace client {

// The captions of CustomField21 to CustomField40.
class TFm_CustomerField2 : public CustomFieldDialog {
    Q_OBJECT
public:
    TFm_CustomerField2(QWidget* parent, vm::Connection* connection);
};

// Creates the dialog over the parent, shows it modally, frees it.
void ShowCustomField2Dialog(QWidget* parent, vm::Connection* connection);

} // namespace client
