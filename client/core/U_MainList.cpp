// The contact list of the main window: loading the selected group, show all, the record count, the row colours
// and the per-group layout files.
#include "client/core/CommandErrors.h"
#include "client/core/ContactList.h"
#include "client/core/GroupTree.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/text/Convert.h"

#include <QLabel>
#include <QTreeWidget>

namespace client {

namespace {

// The ini value Data/SortIndex, with 0 when it is absent.
int SortIndex() {
    return vm::toInt(ReadIniString(QStringLiteral("Data"), QStringLiteral("SortIndex"), QStringLiteral("0")));
}

// False while DM_Main is not yet set, without touching the database.
bool SingleList() {
    return DM_Main && vm::toBool(DM_Main->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0")));
}

} // namespace

// Every open of the contact query, from any caller, refreshes the record count.
void TFm_Main::ConnectContactList() {
    connect(ADOQ_Contact, &vm::Dataset::afterOpen, this, &TFm_Main::ADOQ_ContactAfterOpen);
    dxDBGrid1->setCellPainter([this](vm::DataGrid::CellPaint& cell) { dxDBGrid1CustomDrawCell(cell); });
}

// Controls stay disabled during the reload. The Enable guard re-enables them at the end of the
// block even when open throws, and that exception still propagates. A failing close is ignored, so
// a broken previous query does not block loading the new group.
void TFm_Main::TVGroupChange(QTreeWidgetItem* node) {
    const int groupId = NodeGroupID(node);
    ADOQ_Contact->disableControls();
    {
        struct Enable {
            vm::Dataset* dataset;
            ~Enable() { dataset->enableControls(); }
        } enable{ADOQ_Contact};
        try {
            ADOQ_Contact->close();
        } catch (...) {
        }
        const int sortIndex = SortIndex();
        const bool displayAll =
            vm::toBool(ReadIniString(QStringLiteral("System"), QStringLiteral("GroupDisplayAll"), QStringLiteral("0")));
        // Descendant group IDs are collected only when GroupDisplayAll is set.
        const QString descendants =
            displayAll ? CollectDescendantGroupIDs(*ADOQ_Group->connection(), groupId) : QString();
        ADOQ_Contact->setSql(GroupContactsStatement(groupId, displayAll, descendants, sortIndex));
        ADOQ_Contact->open();
    }
    if (SingleList()) {
        dxDBGrid1->loadLayout(GroupLayoutToLoad(CfgPath, groupId));
    }
    // Keeps the group dataset's current row on the group just shown.
    if (ADOQ_Group->isActive())
        ADOQ_Group->locate(QStringLiteral("GroupID"), {groupId});
}

void TFm_Main::TVGroupChanging(QTreeWidgetItem* node) {
    try {
        // An empty file name from GroupLayoutToSave means this layout is not saved.
        const QString file = GroupLayoutToSave(CfgPath, NodeGroupID(node), SingleList(), CurEditRight);
        if (!file.isEmpty())
            dxDBGrid1->saveLayout(file);
    } catch (...) {
        // Leaving the group goes on whatever happened to its layout.
    }
}

void TFm_Main::DetachGroupChanging() {
    disconnect(TVGroup, &QTreeWidget::currentItemChanged, this, &TFm_Main::TVGroupSelectionMoved);
}

void TFm_Main::RunGroupChanging() {
    TVGroupChanging(TVGroup->currentItem());
}

void TFm_Main::TB_AllClick() {
    // A failure in the reload is reported by RunReportingErrors instead of escaping the click.
    RunReportingErrors(this, [this] {
        const int sortIndex = SortIndex();
        ADOQ_Contact->close();
        ADOQ_Contact->setSql(ShowAllStatement(sortIndex));
        ADOQ_Contact->open();
    });
}

void TFm_Main::SpeedButton1Click() {
    TB_AllClick();
}

void TFm_Main::ADOQ_ContactAfterOpen() {
    Lbl_RecordCount->setText(RecordCountText(ADOQ_Contact->recordCount()));
}

void TFm_Main::dxDBGrid1CustomDrawCell(vm::DataGrid::CellPaint& cell) {
    // Group rows and selected cells keep their own colours; only other rows for which
    // IsAlternateRow holds get the alternate background.
    if (cell.groupRow || cell.selected)
        return;
    if (IsAlternateRow(cell.visibleRow))
        cell.background = AlternateRowColor;
}

} // namespace client
