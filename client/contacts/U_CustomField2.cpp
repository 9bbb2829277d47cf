/*
 * The same shared custom field dialog, here with fields 21 to 40 and its own title. The helper
 * shows it modally and frees it on return.
 */
#include "client/contacts/U_CustomField2.h"

namespace client {

TFm_CustomerField2::TFm_CustomerField2(QWidget* parent, vm::Connection* connection)
    : CustomFieldDialog(parent, connection, 21, 40) {
    setObjectName(QStringLiteral("Fm_CustomerField2"));
    setWindowTitle(QStringLiteral("自定义II字段设置"));
}

void ShowCustomField2Dialog(QWidget* parent, vm::Connection* connection) {
    TFm_CustomerField2 dialog(parent, connection);
    dialog.exec();
}

} // namespace client
