/*
 * Collects contact search conditions in a dialog and turns them into a bound SQL statement for the
 * caller to run. The constructor builds the widgets, and FormCreate fills the group combo from the
 * ContactGroup table. OK copies the fields into SearchConditions and passes them, with the
 * SortIndex setting, to SearchStatement, keeping the result for Result. ShowSearch runs the dialog
 * modally and returns that statement, or an empty one when the user cancels.
 */
#include "client/contacts/U_Search.h"

#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/widgets/DBLabel.h"
#include "platform/text/Convert.h"
#include "platform/ui/Application.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

namespace {

// Wraps the text in like wildcards: "Li" becomes "%Li%".
QString Contains(const QString& text) {
    return QStringLiteral("%") + text + QStringLiteral("%");
}

} // namespace

BoundStatement SearchStatement(const SearchConditions& c, const QString& sortIndexText) {
    BoundStatement statement;
    QString& sql = statement.sql;
    // The always-true "2>1" lets every condition below start with " And", whichever fields are
    // filled in.
    sql = QStringLiteral("Select * from ContactManInfo Where 2>1 ");
    if (!c.groupText.trimmed().isEmpty())
        sql += QStringLiteral(" And GroupID= ") + QString::number(vm::toInt(c.groupKey));
    const struct {
        const QString& text;
        const char* column;
    } texts[] = {{c.name, "Name"}, {c.corpName, "CorpName"}, {c.email, "EMail"}, {c.mobilePhone, "MobilePhone"}};
    for (const auto& t : texts) {
        if (t.text.isEmpty())
            continue;
        const QString column = QLatin1String(t.column);
        sql += QStringLiteral(" And ") + column + QStringLiteral(" like :") + column;
        statement.params.append({column, Contains(t.text)});
    }
    // One parameter, :Custom, is matched against CustomField1 through CustomField20, joined by Or
    // inside a single bracket.
    if (!c.customField.isEmpty()) {
        sql += QStringLiteral(" And ( CustomField1 like :Custom ");
        for (int n = 2; n <= 19; ++n)
            sql += QStringLiteral(" Or CustomField") + QString::number(n) + QStringLiteral(" like :Custom ");
        sql += QStringLiteral(" Or CustomField20 like :Custom )");
        statement.params.append({QStringLiteral("Custom"), Contains(c.customField)});
    }
    // Sorts the way show all does: a SortIndex of "3" orders by "GroupID,ContactManID".
    sql += QStringLiteral(" Order By ") + ContactOrderClause(vm::toInt(sortIndexText), true);
    return statement;
}

TFm_Search::TFm_Search(QWidget* parent) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_Search"));
    setWindowTitle(QStringLiteral("联系人搜索"));
    setClientSize(334, 201);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    layout->addLayout(grid);

    auto* groupLabel = new QLabel(QStringLiteral("联系人分组"), this);
    Cbx_Group = new QComboBox(this);
    Cbx_Group->setObjectName(QStringLiteral("Cbx_Group"));
    groupLabel->setBuddy(Cbx_Group);
    grid->addWidget(groupLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(Cbx_Group, 0, 1);

    const struct {
        const char* field;
        const char* edit;
        QLineEdit** target;
    } rows[] = {{"Name", "Edt_ContactName", &Edt_ContactName},
                {"CorpName", "Edt_CorpName", &Edt_CorpName},
                {"Email", "Edt_Email", &Edt_Email},
                {"MobilePhone", "Edt_MobilePhone", &Edt_MobilePhone}};
    int row = 1;
    for (const auto& r : rows) {
        auto* caption = new vm::DBLabel(this);
        caption->setObjectName(QStringLiteral("Lbl_") + QLatin1String(r.field));
        // When the data module exists, the labels take their text from the caption dataset's
        // fields, so they follow the user's field names; without it they stay blank.
        if (DM_Main) {
            caption->setDataSource(DM_Main->DS_FieldCustom);
            caption->setDataField(QLatin1String(r.field));
        }
        *r.target = new QLineEdit(this);
        (*r.target)->setObjectName(QLatin1String(r.edit));
        caption->setBuddy(*r.target);
        grid->addWidget(caption, row, 0, Qt::AlignRight);
        grid->addWidget(*r.target, row, 1);
        ++row;
    }
    auto* customLabel = new QLabel(QStringLiteral("自定义字段"), this);
    Edt_CustomField = new QLineEdit(this);
    Edt_CustomField->setObjectName(QStringLiteral("Edt_CustomField"));
    customLabel->setBuddy(Edt_CustomField);
    grid->addWidget(customLabel, row, 0, Qt::AlignRight);
    grid->addWidget(Edt_CustomField, row, 1);
    grid->setColumnStretch(1, 1);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addLayout(buttonRow(Qt::AlignCenter));
    FormCreate();
}

TFm_Search::~TFm_Search() {
    // Releases the item data that FillComboFromTable attached to the combo items.
    if (DM_Main)
        DM_Main->FreeComboItemData(Cbx_Group);
}

void TFm_Search::FormCreate() {
    m_result = {};
    if (DM_Main)
        DM_Main->FillComboFromTable(Cbx_Group, QStringLiteral("ContactGroup"), QString(), QStringLiteral("GroupName"),
                                    QStringLiteral("GroupID"));
    // No group is chosen at the start, so the blank text means all groups.
    Cbx_Group->setCurrentIndex(-1);
}

void TFm_Search::BitBtn1Click() {
    // Cleared first so that a failure below leaves no statement behind.
    m_result = {};
    SearchConditions c;
    c.groupText = Cbx_Group->currentText();
    c.groupKey = Cbx_Group->currentData().toString();
    c.name = Edt_ContactName->text();
    c.corpName = Edt_CorpName->text();
    c.email = Edt_Email->text();
    c.mobilePhone = Edt_MobilePhone->text();
    c.customField = Edt_CustomField->text();
    try {
        m_result = SearchStatement(c, Settings::SortIndex.text());
    } catch (const std::exception& e) {
        // A SortIndex that is not a number: the box, and the dialog stays.
        vm::Application::ShowException(e);
        return;
    }
    vm::FormDialog::accept();
}

// Enter and the other accept paths go through the OK handler, so the statement is built before the
// dialog closes.
void TFm_Search::accept() {
    BitBtn1Click();
}

BoundStatement ShowSearch(QWidget* owner) {
    TFm_Search dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Result();
}

} // namespace client
