#include "client/main/U_Main.h"

#include "client/calendar/Reminders.h"
#include "client/calendar/U_Alert.h"
#include "client/calendar/U_Calendar.h"
#include "client/core/Settings.h"
#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "platform/os/Clock.h"

#include <QTimer>

// The calendar's openers and the reminder at start-up.
namespace client {

void TFm_Main::N27Click() {
    RunReportingErrors([&] { ShowCalendar(this, DM_Main->ADOC_NSM); });
}

void TFm_Main::ToolButton1Click() {
    N27Click();
}

// One tick a second after the first showing; the tick switches the timer off.
void TFm_Main::StartReminderTimer() {
    connect(Tim_Alert, &QTimer::timeout, this, &TFm_Main::Tim_AlertTimer, Qt::UniqueConnection);
    Tim_Alert->start();
}

void TFm_Main::Tim_AlertTimer() {
    Tim_Alert->stop();
    RunReportingErrors([&] {
        const int lookAhead = Settings::BirthDays.toInt();
        const QString text = BuildReminderText(ADOQ_Alert, lookAhead, vm::Clock::today());
        if (!text.isEmpty())
            ShowAlert(this, text);
    });
}

} // namespace client
