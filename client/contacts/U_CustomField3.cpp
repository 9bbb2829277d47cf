/*
 * Opens the caption dialog for custom fields 41 to 50. The shared CustomFieldDialog base gets that
 * range, and this subclass only names and titles the window.
 */
#include "client/contacts/U_CustomField3.h"

namespace client {

TFm_CustomField3::TFm_CustomField3(QWidget* parent, vm::Connection* connection)
    : CustomFieldDialog(parent, connection, 41, 50) {
    setObjectName(QStringLiteral("Fm_CustomField3"));
    setWindowTitle(QStringLiteral("自定义III字段设置"));
}

void ShowCustomField3Dialog(QWidget* parent, vm::Connection* connection) {
    TFm_CustomField3 dialog(parent, connection);
    dialog.exec();
}

} // namespace client
