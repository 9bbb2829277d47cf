/*
 * Edits the captions of custom fields 1 to 20 through the shared custom field dialog, given that
 * range. The helper shows it modally on the stack.
 */
#include "client/contacts/U_CustomField.h"

namespace client {

TFm_CustomField::TFm_CustomField(QWidget* parent, vm::Connection* connection)
    : CustomFieldDialog(parent, connection, 1, 20) {
    setObjectName(QStringLiteral("Fm_CustomField"));
    setWindowTitle(QStringLiteral("自定义字段设置"));
}

void ShowCustomFieldDialog(QWidget* parent, vm::Connection* connection) {
    TFm_CustomField dialog(parent, connection);
    dialog.exec();
}

} // namespace client
