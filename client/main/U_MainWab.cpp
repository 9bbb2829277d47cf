/*
 * Two menu handlers run the WAB contact import into ADOQ_Group and ADOQ_Contact, creating the
 * source once and reporting failures.
 */
#include "client/main/U_Main.h"

#include "client/exchange/U_Wab.h"
#include "client/main/CommandErrors.h"

namespace client {

void TFm_Main::WabWab1Click() {
    RunReportingErrors([this] {
        if (!m_wabSource)
            m_wabSource = SystemWabSource();
        ImportWabContacts(this, *m_wabSource, *ADOQ_Group, *ADOQ_Contact);
    });
}

void TFm_Main::Wab1Click() {
    WabWab1Click();
}

} // namespace client
