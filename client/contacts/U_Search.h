#pragma once

#include "client/core/ContactStatements.h"
#include "platform/ui/FormDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vm {
class DBLabel;
}

namespace client {

// The search dialog's conditions as typed.
struct SearchConditions {
    QString groupText; // the group combo's text; blank means all groups
    QString groupKey;  // the chosen group's key
    QString name;
    QString corpName;
    QString email;
    QString mobilePhone;
    QString customField;
};

// "Select * from ContactManInfo Where 2>1 " with a condition per filled field and the sort option's order. Texts
// are bound (:Name, :CorpName, :EMail, :MobilePhone, :Custom as "%" + text + "%"); the group key, an integer,
// is spliced. Throws vm::ConvertError for a SortIndex that is not a number.
BoundStatement SearchStatement(const SearchConditions& conditions, const QString& sortIndexText);

// "联系人搜索": builds the statement of the search command; it runs nothing itself.
class TFm_Search : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_Search(QWidget* parent);
    ~TFm_Search() override;

    QComboBox* Cbx_Group = nullptr;
    QLineEdit* Edt_ContactName = nullptr;
    QLineEdit* Edt_CorpName = nullptr;
    QLineEdit* Edt_Email = nullptr;
    QLineEdit* Edt_MobilePhone = nullptr;
    QLineEdit* Edt_CustomField = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The statement after OK; empty until then.
    BoundStatement Result() const { return m_result; }

    void accept() override;

public Q_SLOTS:
    void BitBtn1Click();

private:
    void FormCreate();

    BoundStatement m_result;
};

// The statement of the search, or an empty one when the user cancelled.
BoundStatement ShowSearch(QWidget* owner);

} // namespace client
