// The contact commands of the main window: add, edit, copy-add and delete through the contact dialog, and the
// contact's web site.
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "client/main/ContactBatch.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QItemSelectionModel>
#include <QSet>
#include <QTreeWidget>

namespace client {

namespace {

// Shown when an add or copy-add is tried before any group exists.
const QString NoGroupText = QStringLiteral("请先添加分组！");

} // namespace

// Gathers what the contact dialog binds to; fieldCustom stays null while the data module does not
// exist.
ContactEditSources TFm_Main::ContactEditSourcesOf() const {
    ContactEditSources sources;
    sources.contact = DS_Contact;
    sources.sexDic = DS_SexDic;
    sources.group = DS_Group;
    sources.customField = DS_CustomField;
    sources.fieldCustom = DM_Main ? DM_Main->DS_FieldCustom : nullptr;
    sources.connection = ADOQ_Contact->connection();
    sources.photoListColor = GetSkinColor(3);
    return sources;
}

void TFm_Main::OpenContactEdit() {
    ShowContactEdit(this, ContactEditSourcesOf());
}

// The row the dialog left current is what later commands act on.
void TFm_Main::SelectFocusedRowOnly() {
    // A negative row means no current record, and the selection is left alone. Otherwise
    // ClearAndSelect leaves exactly that one row selected.
    const int row = dxDBGrid1->currentSourceRow();
    if (row < 0)
        return;
    dxDBGrid1->view()->selectionModel()->select(dxDBGrid1->gridModel()->indexOfSourceRow(row),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFm_Main::TB_AddClick() {
    RunReportingErrors([this] {
        // The check comes before append, so no blank row is created when there is no group or no
        // current tree node. The new row takes its GroupID from that node and AddTime as today.
        if (ADOQ_Group->isEmpty()) {
            vm::Dialogs::information(this, NoGroupText);
            return;
        }
        QTreeWidgetItem* node = TVGroup->currentItem();
        if (!node)
            return;
        ADOQ_Contact->append();
        ADOQ_Contact->fieldByName(QStringLiteral("GroupID"))->setValue(NodeGroupID(node));
        ADOQ_Contact->fieldByName(QStringLiteral("AddTime"))->setValue(vm::Clock::today());
        OpenContactEdit();
        SelectFocusedRowOnly();
    });
}

void TFm_Main::TB_EditClick() {
    RunReportingErrors([this] {
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        // Checked before edit(), so nothing is put into edit mode when several rows are selected.
        if (dxDBGrid1->selectedRows().size() > 1) {
            vm::Dialogs::warning(this, QStringLiteral("请选择单条记录进行修改!"));
            return;
        }
        // A user who may not edit reaches the dialog by double-click only to look.
        if (CurEditRight == 1)
            ADOQ_Contact->edit();
        OpenContactEdit();
        SelectFocusedRowOnly();
    });
}

void TFm_Main::N50Click() {
    RunReportingErrors([this] {
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        if (dxDBGrid1->selectedRows().size() > 1) {
            vm::Dialogs::warning(this, QStringLiteral("请选择单条记录复制添加!"));
            return;
        }
        // Read before append, because append makes the new, empty row current, as the field writes
        // after it show.
        const int source = ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"))->asInteger();
        if (ADOQ_Group->isEmpty()) {
            vm::Dialogs::information(this, NoGroupText);
            return;
        }
        ADOQ_Contact->append();
        ADOQ_Tmp->close();
        // The source key is an integer read from the database, so the statement is built from its
        // number.
        ADOQ_Tmp->setSql(QStringLiteral("Select * from ContactManInfo Where ContactManID = ") +
                         QString::number(source));
        ADOQ_Tmp->open();
        if (!ADOQ_Tmp->isEmpty()) {
            // Every column of the source row except ContactManID (in any letter case) is copied to
            // the same-named field of the new row. Only Data fields are written, so the calculated
            // and lookup fields are left to compute themselves.
            for (int i = 0; i < ADOQ_Tmp->fieldCount(); ++i) {
                const vm::Field* from = ADOQ_Tmp->field(i);
                if (!from->fieldName().compare(QLatin1String("ContactManID"), Qt::CaseInsensitive))
                    continue;
                vm::Field* to = ADOQ_Contact->findField(from->fieldName());
                if (to && to->kind() == vm::Field::Kind::Data)
                    to->setValue(from->value());
            }
        }
        OpenContactEdit();
        SelectFocusedRowOnly();
    });
}

void TFm_Main::TB_DeleteClick() {
    RunReportingErrors([this] {
        // Group rows are not contacts; when only group rows, or none, are selected, nothing is
        // asked or deleted.
        const QList<ListedContact> contacts = SelectedContacts();
        if (contacts.isEmpty())
            return;
        const auto answer =
            vm::Dialogs::message(this, vm::Dialogs::Kind::Confirmation, QString(),
                                 QStringLiteral("您确信要删除所选记录吗？"), QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        // Worked out before any deletion, while every selected row is still in the grid's display
        // order.
        const ListedContact next = ContactAfterDeleting(contacts);
        // All or none: a failure leaves every selected contact in place.
        RunContactBatch(ADOQ_Contact, QStringLiteral("删除联系人时出错，所选联系人一个也没有删除。\n"),
                        [&] { DeleteListedContacts(ADOQ_Contact, contacts, next); });
    });
}

QList<ListedContact> TFm_Main::SelectedContacts() const {
    QList<ListedContact> contacts;
    // selectedRows can include the grid's group rows; only data rows are kept, each with its
    // source row and key value.
    for (const vm::DataGrid::SelectedRow& row : dxDBGrid1->selectedRows()) {
        if (!row.groupRow)
            contacts.append({row.sourceRow, dxDBGrid1->keyValue(row.sourceRow)});
    }
    return contacts;
}

// Deleted one by one in selection order, the contacts leave the list on the row that follows the last of them as
// the grid shows it (sorted or grouped), or on the row before it when none follows.
ListedContact TFm_Main::ContactAfterDeleting(const QList<ListedContact>& contacts) const {
    const vm::GridModel* grid = dxDBGrid1->gridModel();
    // For example, with display order shown = [5, 2, 8, 3] and selection {2, 8}, the last selected
    // row is 8 at position 2, and position 3 holds row 3, so contact 3 is returned. With selection
    // {8, 3}, nothing follows position 3; going back, 8 is deleted, so row 2 is returned.
    const QVector<int>& shown = grid->orderedRows();
    const int last = grid->displayPosition(contacts.last().row);
    // The last selected row has no display position, so no contact follows.
    if (last < 0)
        return {};
    QSet<int> deleted;
    for (const ListedContact& c : contacts)
        deleted.insert(c.row);
    auto listed = [&](int position) { return ListedContact{shown[position], dxDBGrid1->keyValue(shown[position])}; };
    for (int p = last + 1; p < shown.size(); ++p) {
        if (!deleted.contains(shown[p]))
            return listed(p);
    }
    for (int p = last - 1; p >= 0; --p) {
        if (!deleted.contains(shown[p]))
            return listed(p);
    }
    return {};
}

void TFm_Main::N9Click() {
    RunReportingErrors([this] {
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        // A contact with an empty Url opens nothing.
        const QString url = ADOQ_Contact->fieldByName(QStringLiteral("Url"))->asString();
        if (!url.isEmpty())
            vm::Shell::openUrl(url);
    });
}

// The menu, popup and toolbar items all share the toolbar's handlers.
void TFm_Main::N_AddContactClick() {
    TB_AddClick();
}

void TFm_Main::N_EditContactClick() {
    TB_EditClick();
}

void TFm_Main::N_DeleteContactClick() {
    TB_DeleteClick();
}

void TFm_Main::A1Click() {
    TB_AddClick();
}

void TFm_Main::E1Click() {
    TB_EditClick();
}

void TFm_Main::D1Click() {
    TB_DeleteClick();
}

// Double-clicking a row runs the same edit path, including the single-selection check.
void TFm_Main::dxDBGrid1DblClick() {
    TB_EditClick();
}

} // namespace client
