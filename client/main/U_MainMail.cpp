/*
 * Mail commands of the main window: the mail settings dialog, a mail to the current contact's
 * address and a blank mail, each run inside RunReportingErrors so an error is reported rather than
 * thrown out of the menu handler.
 */
#include "client/mail/U_MailCfg.h"
#include "client/mail/U_SendMail.h"
#include "client/main/CommandErrors.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"

namespace client {

void TFm_Main::M_MailCfgClick() {
    RunReportingErrors([this] { ShowMailConfig(this); });
}

// A mail to the current contact, when it has an address.
void TFm_Main::N10Click() {
    RunReportingErrors([this] {
        // A closed or empty list returns before the field is read, and an empty address opens no
        // mail window.
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        const QString address = ADOQ_Contact->fieldByName(QStringLiteral("EMail"))->asString();
        if (!address.isEmpty())
            ShowSendMail(this, address);
    });
}

void TFm_Main::N11Click() {
    RunReportingErrors([this] { ShowSendMail(this, QString()); });
}

} // namespace client
