// The contact list of the main window: loading the selected group, show all, the record count, the row colours
// and the per-group layout files.
#include "client/core/ClientLog.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "client/main/ContactList.h"
#include "client/main/ControlsDisabled.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/text/Convert.h"
#include "shared/TdxDBGrid.h"

#include <QLabel>
#include <QTreeWidget>

namespace client {

namespace {

// Reads the stored sort choice as an integer; the group load and show all both pass it to their
// statement builders.
int SortIndex() {
    return Settings::SortIndex.toInt();
}

bool SingleList() {
    // False when there is no data module; otherwise the "SingleList" system parameter, with "0"
    // given as its fallback value.
    return DM_Main && vm::toBool(DM_Main->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0")));
}

} // namespace

// Adds the columns in a fixed order: the designed fields with their captions and widths, fifty
// custom fields, the add and update times and the year-less birthday, and last two hidden key
// columns.
void TFm_Main::CreateContactColumns() {
    const struct {
        const char* field;
        const char* caption;
        int width;
    } designed[] = {
        {"RecID", "序号", 40},
        {"Name", "姓名", 70},
        {"MobilePhone", "手机", 90},
        {"SexName", "性别", 40},
        {"BirthDay", "生日", 80},
        {"Address", "地址", 160},
        {"ZipCode", "邮编", 60},
        {"CorpName", "单位名称", 140},
        {"CorpPhone", "单位电话", 90},
        {"CorpPhone2", "单位电话2", 90},
        {"FaxNum", "传真", 90},
        {"PersonPhone", "家庭电话", 90},
        {"PersonPhone2", "家庭电话2", 90},
        {"Email", "Email", 120},
        {"Url", "主页", 120},
        {"OICQ", "QQ", 80},
        {"MSN", "MSN", 120},
        {"Remark2", "备注", 150},
        {"GroupName", "所在分组", 80},
        {"PY", "拼音缩写", 60},
    };
    for (const auto& column : designed)
        dxDBGrid1->addColumn(QString::fromLatin1(column.field), QString::fromUtf8(column.caption), column.width);
    for (int i = 1; i <= 50; ++i) {
        const QString field = QStringLiteral("CustomField") + QString::number(i);
        // The caption is the field name itself; i <= 20 shows CustomField1 to CustomField20 and
        // hides CustomField21 to CustomField50.
        dxDBGrid1->addColumn(field, field, 80)->setVisible(i <= 20);
    }
    dxDBGrid1->addColumn(QStringLiteral("AddTime"), QStringLiteral("添加时间"), 80);
    dxDBGrid1->addColumn(QStringLiteral("UpdateTime"), QStringLiteral("更新时间"), 80);
    dxDBGrid1->addColumn(QStringLiteral("PersonBirth2"), QStringLiteral("生日(不带年份)"), 90);
    // The commands read the key and the group from these; the user never sees them.
    for (const char* field : {"ContactManID", "GroupID"}) {
        vm::GridColumn* column = dxDBGrid1->addColumn(QString::fromLatin1(field));
        column->setVisible(false);
        // Besides being hidden, the column is kept out of the column customization.
        column->setCustomizable(false);
    }
}

void TFm_Main::ConnectContactList() {
    // The columns exist before the painter and signals are connected.
    CreateContactColumns();
    connect(ADOQ_Contact, &vm::Dataset::afterOpen, this, &TFm_Main::ADOQ_ContactAfterOpen);
    dxDBGrid1->setCellPainter([this](vm::DataGrid::CellPaint& cell) { dxDBGrid1CustomDrawCell(cell); });
    connect(dxDBGrid1, &vm::DataGrid::rowDoubleClicked, this, &TFm_Main::dxDBGrid1DblClick);
}

// Rebuilds the contact query for the node's group and reopens it; with GroupDisplayAll on, the
// descendant group IDs are collected through the group dataset's connection and passed to the
// statement builder, otherwise an empty string is passed.
void TFm_Main::TVGroupChange(QTreeWidgetItem* node) {
    const int groupId = NodeGroupID(node);
    {
        // The guard lives only for this block, so the controls come back before the layout is
        // loaded, including when open throws.
        const ControlsDisabled disabled(ADOQ_Contact);
        // A failing close is only logged, so the new statement is still set and opened.
        try {
            ADOQ_Contact->close();
        } catch (...) {
            LogIgnoredError(QStringLiteral("contact list not closed before loading group %1").arg(groupId));
        }
        const int sortIndex = SortIndex();
        const bool displayAll = Settings::GroupDisplayAll.toBool();
        const QString descendants =
            displayAll ? CollectDescendantGroupIDs(*ADOQ_Group->connection(), groupId) : QString();
        ADOQ_Contact->setSql(GroupContactsStatement(groupId, displayAll, descendants, sortIndex));
        ADOQ_Contact->open();
    }
    // In single-list mode the group's layout file is loaded only after the reopen, then the column
    // captions of that group are applied.
    if (SingleList()) {
        dxDBGrid1->loadLayout(GroupLayoutToLoad(CfgPath, groupId));
        ApplyColumnCaptions(groupId);
    }
    // Keeps the group dataset on the same group, since SelectedGroupID reads its current row.
    if (ADOQ_Group->isActive())
        ADOQ_Group->locate(QStringLiteral("GroupID"), {groupId});
}

// Saves the grid layout of the group being left to the file GroupLayoutToSave picks from the
// config path, group, single-list mode and edit right; an empty name saves nothing, and a failed
// save is only warned about.
void TFm_Main::TVGroupChanging(QTreeWidgetItem* node) {
    try {
        const QString file = GroupLayoutToSave(CfgPath, NodeGroupID(node), SingleList(), CurEditRight);
        if (!file.isEmpty() && !dxDBGrid1->saveLayout(file))
            qCWarning(lcClient).noquote() << "layout of the group not saved to" << file;
    } catch (...) {
        // Leaving the group goes on whatever happened to its layout.
        LogIgnoredError(QStringLiteral("layout of the group not saved"));
    }
}

void TFm_Main::DetachGroupChanging() {
    // Afterwards a move of the tree's current item no longer reaches TVGroupSelectionMoved.
    disconnect(TVGroup, &QTreeWidget::currentItemChanged, this, &TFm_Main::TVGroupSelectionMoved);
}

void TFm_Main::RunGroupChanging() {
    // Saves the layout of the group currently selected, the one about to be left.
    TVGroupChanging(TVGroup->currentItem());
}

// Replaces the group's statement with the show-all one under the current sort; an error is
// reported and the list is left as it got.
void TFm_Main::TB_AllClick() {
    RunReportingErrors([this] {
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
    // Runs on every open of the contact dataset, so each load updates the count.
    Lbl_RecordCount->setText(RecordCountText(ADOQ_Contact->recordCount()));
}

// Grid rows count from 0 and records from 1: grid row 4 becomes record number 5.
void TFm_Main::dxDBGrid1ChangeNode(int sourceRow) {
    // The dataset's own move echoes back here on its row already; moving again would post or drop a pending row.
    // While a new row is being added the grid re-lays its rows and reports its old current row: the dataset stays
    // on the new row.
    if (sourceRow < 0 || !ADOQ_Contact->isActive() || sourceRow == ADOQ_Contact->currentRow() ||
        ADOQ_Contact->rowCount() != ADOQ_Contact->recordCount())
        return;
    RunReportingErrors([&] { ADOQ_Contact->setRecNo(sourceRow + 1); });
}

void TFm_Main::dxDBGrid1CustomDrawCell(vm::DataGrid::CellPaint& cell) {
    // Group rows and selected cells keep their own colours; other rows that IsAlternateRow picks
    // by visible row get AlternateRowColor.
    if (cell.groupRow || cell.selected)
        return;
    if (IsAlternateRow(cell.visibleRow))
        cell.background = AlternateRowColor;
}

} // namespace client
