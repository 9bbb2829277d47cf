// Filling the contact list other than by a group: the quick search, the letter tabs and the search dialog; the
// pinyin initials and the company batch edit of the selected contacts.
#include "client/contacts/U_ContactCompInfo.h"
#include "client/contacts/U_Search.h"
#include "client/core/ContactStatements.h"
#include "client/core/Groups.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/main/CommandErrors.h"
#include "client/main/ControlsDisabled.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "shared/TdxDBGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace client {

namespace {

// The hourglass for the time of a load, taken back however it ends.
class WaitCursor {
public:
    // Setting the cursor on construction and restoring it on destruction pairs the two even when
    // the load throws; copying is deleted so a single restore follows each set.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Closes first, replaces the SQL, binds every named parameter of the statement, then opens.
void LoadStatement(vm::Dataset* list, const BoundStatement& statement) {
    list->close();
    list->setSql(statement.sql);
    for (const vm::SqlParam& p : statement.params)
        list->setParameter(p.name, p.value);
    list->open();
}

} // namespace

void TFm_Main::ConnectQuickSearch() {
    connect(Edt_Key, &QLineEdit::returnPressed, this, [this] { Edt_KeyKeyDown(Qt::Key_Return); });
    connect(Edt_Key, &QLineEdit::textChanged, this, &TFm_Main::Edt_KeyChange);
    connect(ToolButton2, &QToolButton::clicked, this, &TFm_Main::ToolButton2Click);
    connect(BtnQuickSearch, &QPushButton::clicked, this, &TFm_Main::BtnQuickSearchClick);
    connect(TC, &QTabBar::currentChanged, this, &TFm_Main::TCChange);
}

// Returns 0 when the group dataset is closed or empty, which QuickSearch treats as no group.
int TFm_Main::SelectedGroupID() const {
    if (!ADOQ_Group->isActive() || ADOQ_Group->isEmpty())
        return 0;
    return ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger();
}

int TFm_Main::SearchRangeGroupID() const {
    // Range 1 searches all groups; any other value searches the selected group.
    return Settings::SearchRange.toInt() == 1 ? 0 : SelectedGroupID();
}

void TFm_Main::QuickSearch(int GroupID) {
    const int sortIndex = Settings::SortIndex.toInt();
    const bool displayAll = Settings::GroupDisplayAll.toBool();
    // Descendants are only collected for a real group with display-all on; GroupID 0 always gets
    // an empty string.
    const QString descendants =
        GroupID > 0 && displayAll ? CollectDescendantGroupIDs(*ADOQ_Contact->connection(), GroupID) : QString();
    LoadStatement(ADOQ_Contact, QuickSearchStatement(Edt_Key->text(), GroupID, displayAll, descendants, sortIndex));
}

void TFm_Main::Edt_KeyKeyDown(int key) {
    // Only Return or Enter searches; returnPressed calls this with Key_Return.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    RunReportingErrors([this] { QuickSearch(SearchRangeGroupID()); });
}

void TFm_Main::ToolButton2Click() {
    RunReportingErrors([this] { QuickSearch(SearchRangeGroupID()); });
}

void TFm_Main::N19Click() {
    RunReportingErrors([this] {
        // The stored range 1 makes later Enter and button searches cover all groups too.
        Settings::SearchRange.write(QStringLiteral("1"));
        QuickSearch(0);
    });
}

void TFm_Main::N22Click() {
    RunReportingErrors([this] {
        // Stores range 2, so later Enter and button searches stay in the selected group.
        Settings::SearchRange.write(QStringLiteral("2"));
        QuickSearch(SelectedGroupID());
    });
}

void TFm_Main::Edt_KeyChange() {
    RunReportingErrors([this] {
        // With SearchChange on, each edit searches at once, always over all groups.
        if (Settings::SearchChange.toBool())
            QuickSearch(0);
    });
}

void TFm_Main::BtnQuickSearchClick() {
    RunReportingErrors([this] { QuickSearch(0); });
}

void TFm_Main::TCChange(int index) {
    // QTabBar reports -1 when no tab is current, so nothing loads.
    if (index < 0)
        return;
    RunReportingErrors([this, index] {
        const WaitCursor wait;
        const ControlsDisabled disabled(ADOQ_Contact);
        // Missing pinyin initials are filled in through the exec query's connection before the
        // letter statement is built from the tab's text.
        FillMissingPinyin();
        ADOQ_Contact->close();
        ADOQ_Contact->setSql(LetterTabStatement(TC->tabText(index)));
        ADOQ_Contact->open();
    });
}

void TFm_Main::FillMissingPinyin() {
    client::FillMissingPinyin(*ADOQ_Exec->connection());
}

void TFm_Main::N_EditPYClick() {
    RunReportingErrors([this] {
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        QString value = ADOQ_Contact->fieldByName(QStringLiteral("PY"))->asString();
        // A cancelled prompt leaves the record untouched.
        if (!AskText(this, QStringLiteral("拼音缩写"), QStringLiteral("请输入拼音缩写"), value))
            return;
        ADOQ_Contact->edit();
        try {
            ADOQ_Contact->fieldByName(QStringLiteral("PY"))->setValue(value);
            ADOQ_Contact->post();
        } catch (...) {
            // A failed set or post cancels the edit before rethrowing, so the dataset does not
            // stay in edit mode and the error is still reported.
            ADOQ_Contact->cancel();
            throw;
        }
    });
}

void TFm_Main::TB_SearchClick() {
    RunReportingErrors([this] {
        const BoundStatement statement = ShowSearch(this);
        // An empty statement from the dialog loads nothing and the current list stays.
        if (!statement.sql.isEmpty())
            LoadStatement(ADOQ_Contact, statement);
    });
}

void TFm_Main::N_BatchUpdateCorpInfoClick() {
    RunReportingErrors([this] {
        QList<int> ids;
        for (const QVariant& key : dxDBGrid1->selectedKeys())
            ids.append(key.toInt());
        // With no selected keys the dialog is not shown.
        if (ids.isEmpty())
            return;
        CompanyValues values;
        {
            const ControlsDisabled disabled(ADOQ_Contact);
            // The dialog starts from the company fields of the first selected contact; locate
            // moves the current row there, and if it fails the values stay default.
            if (ADOQ_Contact->locate(QStringLiteral("ContactManID"), {ids.first()})) {
                auto text = [this](const char* field) {
                    return ADOQ_Contact->fieldByName(QLatin1String(field))->asString();
                };
                values = {text("CorpName"), text("CorpPhone"), text("CorpPhone2"), text("FaxNum"), text("Remark2")};
            }
        }
        ShowBatchCompanyUpdate(this, *ADOQ_Contact->connection(), ADOQ_Contact, ContactIdList(ids), values);
    });
}

} // namespace client
