/*
 * Puts user-defined captions on grid columns: fixed fields take theirs from a caption row of
 * AddressFieldCustom, and custom fields take theirs from the CustomField row.
 */
#include "client/contacts/FieldCaptions.h"

#include "client/core/U_DM.h"
#include "platform/data/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColumn.h"

namespace client {

QString CaptionColumnName(const QString& gridField) {
    const QString name = gridField.toLower();
    // Only "sexname" is renamed; for example "Mobile" becomes "mobile".
    return name == QLatin1String("sexname") ? QStringLiteral("sex") : name;
}

void PositionCaptionRow(vm::Dataset* fieldCustom, int groupId, bool singleList) {
    const QString key = QStringLiteral("NewGroupID");
    // Group 5 with SingleList set tries NewGroupID 5 first, then 0; without SingleList both tries
    // look for 0.
    if (!fieldCustom->locate(key, {singleList ? groupId : 0}))
        fieldCustom->locate(key, {0});
}

void ApplyFixedFieldCaptions(vm::DataGrid* grid, const vm::Dataset* fieldCustom) {
    // A closed or empty caption table leaves every caption as it is.
    if (!fieldCustom->isActive() || fieldCustom->isEmpty())
        return;
    for (vm::GridColumn* column : grid->columns()) {
        if (const vm::Field* caption = fieldCustom->findField(CaptionColumnName(column->fieldName())))
            column->setCaption(caption->asString());
    }
}

void LoadCustomFieldCaptions(vm::DataGrid* grid, vm::Dataset* customField) {
    customField->close();
    customField->open();
    if (customField->isEmpty()) {
        customField->append();
        // Only 20 fields are seeded; for numbers 21 to 50, a missing field or column is simply
        // skipped below.
        for (int n = 1; n <= 20; ++n)
            customField->fieldByName(QStringLiteral("FieldName%1").arg(n))->setValue(TDM_Main::CustomFieldCaption(n));
        customField->post();
    }
    for (int n = 1; n <= 50; ++n) {
        vm::GridColumn* column = grid->column(QStringLiteral("CustomField%1").arg(n));
        const vm::Field* caption = customField->findField(QStringLiteral("FieldName%1").arg(n));
        if (column && caption)
            column->setCaption(caption->asString());
    }
}

} // namespace client
