#pragma once

#include "client/core/ContactStatements.h"
#include "platform/ui/FormDialog.h"

#include <QList>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace vm {
class Connection;
class Dataset;
} // namespace vm

namespace client {

// The five company values of the batch edit, in the order of the dialog's lines.
struct CompanyValues {
    QString corpName;
    QString corpPhone;
    QString corpPhone2;
    QString faxNum;
    QString remark2;
};

// "0,12,15" for the contacts' ids, in the order given.
QString ContactIdList(const QList<int>& ids);

// The one UPDATE of the ticked columns and UpdateTime (bound as today's date); empty sql when nothing is ticked.
BoundStatement BatchCompanyStatement(const QString& idList, const CompanyValues& values, const bool ticked[5]);

// "单位信息": writes any of five company fields to every selected contact at once.
class TFm_ContactCompInfo : public vm::FormDialog {
    Q_OBJECT
public:
    // contacts: the list that is reopened after a write.
    TFm_ContactCompInfo(QWidget* parent, vm::Connection& connection, vm::Dataset* contacts);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QCheckBox* Cbx_CorpName = nullptr;
    QCheckBox* Cbx_CorpPhone = nullptr;
    QCheckBox* Cbx_CorpPhone2 = nullptr;
    QCheckBox* Cbx_CorpFax = nullptr;
    QCheckBox* Cbx_Remark = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QString FContactIDs;
    // True once the statement was executed.
    bool Written = false;

    void SetValues(const CompanyValues& values);
    void accept() override;

public Q_SLOTS:
    void BtnOkClick();

private:
    QLineEdit* AddLine(int row, const QString& caption, const char* editName, const char* boxName, int maxBytes,
                       QCheckBox** box);

    QGridLayout* m_lines = nullptr;
    vm::Connection& m_connection;
    vm::Dataset* m_contacts;
};

// Shows the dialog for the ids with the first contact's values; true when it wrote.
bool ShowBatchCompanyUpdate(QWidget* owner, vm::Connection& connection, vm::Dataset* contacts, const QString& idList,
                            const CompanyValues& values);

} // namespace client
