/*
 * Runs the main window's Excel import and address export commands. The import goes ahead only when
 * CurEditRight is 1 and the group query has rows. It asks for a file, then hands ShowExcelImport
 * the contact, group and custom-field queries and a callback that reloads the groups. Exporting
 * everything passes mode 1 to ShowExportAddress. Exporting the selection first points ADOQ_Export
 * at the selected contacts and then passes mode 2. The other menu and tool-bar handlers here only
 * forward to these two commands.
 */
#include "client/core/U_Common.h"
#include "client/exchange/U_ExportAddress.h"
#include "client/exchange/U_MapField.h"
#include "client/main/CommandErrors.h"
#include "client/main/ControlsDisabled.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

namespace client {

namespace {

// Qt's dialog takes the pattern from the text and matches it in any letter case, so "*.Xls" finds "a.xls".
const QString ExcelFilter = QStringLiteral("Excel文件(*.Xls)");

} // namespace

// The Excel import, for users who may change data, once a group exists.
void TFm_Main::ExcelXls1Click() {
    RunReportingErrors([this] {
        // Any edit right other than 1 ends the command silently, with no message.
        if (CurEditRight != 1)
            return;
        if (ADOQ_Group->isEmpty()) {
            vm::Dialogs::information(this, QStringLiteral("请先添加分组！"));
            return;
        }
        const QString path = vm::Dialogs::getOpenFileName(this, QString(), QString(), ExcelFilter);
        // An empty path ends the command without a message.
        if (path.isEmpty())
            return;
        ExcelImportSources sources;
        sources.contact = ADOQ_Contact;
        sources.group = ADOQ_Group;
        sources.customField = ADOQ_CustomField;
        // The import decides when to call this. It reopens the group query and rebuilds the tree,
        // so both show the groups as they now stand.
        sources.reloadGroups = [this] {
            ADOQ_Group->close();
            ADOQ_Group->open();
            LoadGroupTree();
        };
        ShowExcelImport(this, sources, path);
    });
}

void TFm_Main::TB_ImportClick() {
    ExcelXls1Click();
}

void TFm_Main::Excel1Click() {
    ExcelXls1Click();
}

void TFm_Main::TB_ExportClick() {
    RunReportingErrors([this] { ShowExportAddress(this, {ADOQ_Contact, ADOQ_Export, ADOQ_CustomField}, 1); });
}

void TFm_Main::N16Click() {
    TB_ExportClick();
}

void TFm_Main::N40Click() {
    TB_ExportClick();
}

// The selected rows, by the grid's integer keys.
void TFm_Main::N41Click() {
    RunReportingErrors([this] {
        QStringList ids;
        {
            // The frozen guard lives only inside this block. It ends before any dialog or query
            // change below.
            ControlsDisabled frozen(ADOQ_Contact);
            for (const QVariant& key : dxDBGrid1->selectedKeys()) {
                bool ok = false;
                // Keys that don't convert to a 64-bit integer are skipped, so only numbers reach
                // the SQL text. For example, keys 5 and 12 give "in (5,12)".
                const qint64 id = key.toLongLong(&ok);
                if (ok)
                    ids << QString::number(id);
            }
        }
        if (ids.isEmpty()) {
            vm::Dialogs::information(this, QStringLiteral("请先选择要导出的记录！"));
            return;
        }
        // The query is closed before its SQL changes and opened after, so the export reads exactly
        // the selected rows.
        ADOQ_Export->close();
        ADOQ_Export->setSql(QStringLiteral("Select * from ContactManInfo Where ContactManID in (") +
                            ids.join(QLatin1Char(',')) + QLatin1Char(')'));
        ADOQ_Export->open();
        ShowExportAddress(this, {ADOQ_Contact, ADOQ_Export, ADOQ_CustomField}, 2);
    });
}

} // namespace client
