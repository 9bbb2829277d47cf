// The field captions of the main window: the grid's headers from the caption rows, and the commands that open
// the caption dialogs or take over another group's list layout.
#include "client/contacts/FieldCaptions.h"
#include "client/contacts/U_CustomField.h"
#include "client/contacts/U_CustomField2.h"
#include "client/contacts/U_CustomField3.h"
#include "client/contacts/U_FieldNameCustom.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "client/main/ContactList.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "client/main/U_SelectGroup.h"
#include "platform/data/Dataset.h"
#include "platform/text/Convert.h"
#include "shared/TdxDBGrid.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace client {

namespace {

// Off unless the system parameter "SingleList" converts to true; when it is missing, the default
// "0" is converted.
bool SingleListOn() {
    return vm::toBool(DM_Main->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0")));
}

} // namespace

void TFm_Main::LoadCustomFieldCaptions() {
    client::LoadCustomFieldCaptions(dxDBGrid1, ADOQ_CustomField);
}

void TFm_Main::ApplyGroupCaptions() {
    if (ADOQ_Group->isActive() && !ADOQ_Group->isEmpty())
        ApplyColumnCaptions(ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger());
}

// When the data module's caption dataset is not open, the headers keep their current text.
// Otherwise the caption row for GroupID, or the single-list row, is made current and its values
// are copied to the fixed columns.
void TFm_Main::ApplyColumnCaptions(int GroupID) {
    const bool singleList = SingleListOn();
    vm::Dataset* captions = DM_Main->ADOQ_FieldCustom;
    if (!captions->isActive())
        return;
    PositionCaptionRow(captions, GroupID, singleList);
    ApplyFixedFieldCaptions(dxDBGrid1, captions);
}

void TFm_Main::N_FieldCustomClick() {
    RunReportingErrors([this] {
        int group = 0;
        // The dialog receives group 0 unless single-list mode is on and a group row is current.
        if (SingleListOn() && ADOQ_Group->isActive() && !ADOQ_Group->isEmpty())
            group = ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger();
        ShowFieldNameCustom(this, DM_Main->DS_FieldCustom, group);
    });
}

void TFm_Main::N_CustomFieldClick() {
    RunReportingErrors([this] {
        ShowCustomFieldDialog(this, DM_Main->ADOC_NSM);
        // Reloaded after each custom field dialog so the grid's headers show whatever the dialog
        // changed.
        LoadCustomFieldCaptions();
    });
}

void TFm_Main::N_CustomField2Click() {
    RunReportingErrors([this] {
        ShowCustomField2Dialog(this, DM_Main->ADOC_NSM);
        LoadCustomFieldCaptions();
    });
}

void TFm_Main::N_CustomField3Click() {
    RunReportingErrors([this] {
        ShowCustomField3Dialog(this, DM_Main->ADOC_NSM);
        LoadCustomFieldCaptions();
    });
}

void TFm_Main::N53Click() {
    // After the caption dialog closes, the captions are reapplied for the tree's current group, so
    // the edits show at once; with no current node the headers are left as they were.
    N_FieldCustomClick();
    if (QTreeWidgetItem* node = TVGroup->currentItem())
        RunReportingErrors([&] { ApplyColumnCaptions(NodeGroupID(node)); });
}

void TFm_Main::N52Click() {
    QTreeWidgetItem* node = TVGroup->currentItem();
    if (!node)
        return;
    RunReportingErrors([&] {
        // A pick of 0 or less changes nothing. The picked group's layout file is loaded only if it
        // exists, and it is saved as the current group's layout only for a user with CurEditRight
        // 1. For others the new layout lasts only in the grid shown.
        const int picked = SelectGroup(this, *DM_Main->ADOC_NSM);
        if (picked <= 0)
            return;
        const QString from = GroupLayoutFile(CfgPath, picked);
        if (QFileInfo::exists(from))
            dxDBGrid1->loadLayout(from);
        if (CurEditRight == 1)
            dxDBGrid1->saveLayout(GroupLayoutFile(CfgPath, NodeGroupID(node)));
    });
}

} // namespace client
