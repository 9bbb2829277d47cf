/*
 * Sets up the list report over DS_Contact and the address card report over DS_PrintAddress, each
 * with its own pipeline, and the commands that print or design them. The whole list prints with
 * the default template of the list type; cards are first filled from the contact list, then
 * printed with the card template. Printing only the selected rows loads their keys into the export
 * query before the list report runs. The designer receives both reports, both pipelines and the
 * card fill as a callback.
 */
#include "client/main/U_Main.h"

#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "client/main/ControlsDisabled.h"
#include "client/reports/ContactReports.h"
#include "client/reports/U_ReportDesign.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

// Printing the contact list and the address cards, and the report templates.
namespace client {

// The print and design commands all use the reports and pipelines made here, so this must run
// before any of them.
void TFm_Main::CreatePrintReports() {
    ppDBPipeline1 = new vm::report::DBPipeline(QStringLiteral("ppDBPipeline1"), this);
    ppDBPipeline1->setDataSource(DS_Contact);
    ppDBPipeline2 = new vm::report::DBPipeline(QStringLiteral("ppDBPipeline2"), this);
    ppDBPipeline2->setDataSource(DS_PrintAddress);
    ppReport1 = new vm::report::Report(this);
    ppReport1->setObjectName(QStringLiteral("ppReport1"));
    BuildContactListLayout(*ppReport1);
    ppReport1->setDataPipeline(ppDBPipeline1);
    ppReport2 = new vm::report::Report(this);
    ppReport2->setObjectName(QStringLiteral("ppReport2"));
    BuildAddressCardLayout(*ppReport2);
    ppReport2->setDataPipeline(ppDBPipeline2);
}

void TFm_Main::FillAddressCards() {
    client::FillAddressCards(ADOQ_Contact, dxM_PrintAddress);
}

void TFm_Main::TB_PrintClick() {
    RunReportingErrors([this] { PrintWithDefaultTemplate(this, ADOQ_Tmp, ContactListReportType, *ppReport1); });
}

void TFm_Main::N33Click() {
    TB_PrintClick();
}

void TFm_Main::N21Click() {
    TB_PrintClick();
}

void TFm_Main::N34Click() {
    RunReportingErrors([this] {
        // The card data is rebuilt from the contact list on every print, so the cards follow the
        // rows currently listed.
        FillAddressCards();
        PrintWithDefaultTemplate(this, ADOQ_Tmp, AddressCardReportType, *ppReport2);
    });
}

void TFm_Main::N35Click() {
    N34Click();
}

void TFm_Main::N12Click() {
    RunReportingErrors([this] {
        QVariantList keys;
        {
            const ControlsDisabled disabled(ADOQ_Contact);
            // Group rows are skipped, so only data rows add a key; with no data row selected a
            // message is shown and nothing prints.
            for (const vm::DataGrid::SelectedRow& row : dxDBGrid1->selectedRows()) {
                if (!row.groupRow)
                    keys << dxDBGrid1->keyValue(row.sourceRow);
            }
            if (keys.isEmpty()) {
                vm::Dialogs::information(this, QStringLiteral("请先选择要打印的记录！"));
                return;
            }
            // The selected keys are loaded into the export query while the contact controls are
            // disabled.
            ADOQ_Export->close();
            ADOQ_Export->setSql(SelectedRowsSql(keys));
            ADOQ_Export->open();
        }
        // Runs after the guard's scope ends, so the contact controls are enabled again before
        // printing starts.
        PrintOnSource(this, *ppReport1, ppDBPipeline1, DSPrint2, DS_Contact);
    });
}

void TFm_Main::N_ReportDesignClick() {
    RunReportingErrors([this] {
        ReportDesignSources sources;
        sources.connection = DM_Main->ADOC_NSM;
        sources.listReport = ppReport1;
        sources.cardReport = ppReport2;
        sources.listPipeline = ppDBPipeline1;
        sources.cardPipeline = ppDBPipeline2;
        // The card fill is given as a callback, which the designer can call to rebuild the card
        // data itself.
        sources.fillAddressCards = [this] { FillAddressCards(); };
        ShowReportDesign(this, sources);
    });
}

} // namespace client
