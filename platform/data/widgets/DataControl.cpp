#include "platform/data/widgets/DataControl.h"

#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace vm {

bool writeOrReport(QWidget* control, FieldLink& link, const QVariant& value) {
    try {
        link.write(value);
        return true;
    } catch (const std::runtime_error& e) {
        Dialogs::error(control, QString::fromStdString(e.what()));
        emit link.refresh();
        return false;
    }
}

} // namespace vm
