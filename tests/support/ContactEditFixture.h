#pragma once

#include "client/contacts/U_ContactEdit.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <QDate>
#include <memory>

// A prepared database with the datasets the main window hands to the contact dialog: the contact list (by key),
// the sex and group lists and the custom-field captions; the data module holds the caption row in force.
//
//   ContactEditFixture f;                    // groups 1 "家人" and 2 "同事", no contacts
//   ContactEditFixture big(5000);            // and contacts "联系人1" ... in group 1: real sizes in one line
//   const int id = f.editContact();          // a contact in edit state, as the edit command leaves it
//   auto dialog = f.openDialog();            // the contact dialog on the sources, shown
class ContactEditFixture : public vm::test::DataModuleFixture {
public:
    explicit ContactEditFixture(int generatedContacts = 0) {
        client::CurEditRight = 1;
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        dm->PrepareDatabase();
        fx.exec(QStringLiteral("Insert into ContactGroup (GroupID, GroupName, ParentGroupID, SortNum) values "
                               "(1, '家人', 0, 1); Insert into ContactGroup (GroupID, GroupName, ParentGroupID, "
                               "SortNum) values (2, '同事', 0, 2)"));
        for (auto [dataset, sql] :
             {std::pair{&contacts, "Select * from ContactManInfo order by ContactManID"},
              std::pair{&sex, "Select * from Sex"}, std::pair{&groups, "Select * from ContactGroup"},
              std::pair{&customField, "Select * From CustomField "}}) {
            dataset->setConnection(dm->ADOC_NSM);
            dataset->setSql(QString::fromLatin1(sql));
        }
        contactSource.setDataset(&contacts);
        sexSource.setDataset(&sex);
        groupSource.setDataset(&groups);
        customSource.setDataset(&customField);
        sex.open();
        groups.open();
        customField.open();
        if (generatedContacts > 0)
            fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "insert into ContactManInfo (Name, GroupID) select '联系人' || i, 1 from n")
                        .arg(generatedContacts));
    }
    ~ContactEditFixture() {
        client::Fm_ContactEdit = nullptr;
        vm::Dialogs::setScripted(false);
    }

    client::ContactEditSources sources() {
        client::ContactEditSources s;
        s.contact = &contactSource;
        s.sexDic = &sexSource;
        s.group = &groupSource;
        s.customField = &customSource;
        s.fieldCustom = dm->DS_FieldCustom;
        s.connection = dm->ADOC_NSM;
        return s;
    }
    void openContacts() {
        contacts.close();
        contacts.open();
    }
    // Inserts a contact with the given columns; its key.
    int contact(const QString& columns, const QString& values) {
        if (!fx.exec(QStringLiteral("Insert into ContactManInfo (%1) values (%2)").arg(columns, values)))
            return -1;
        return fx.dump(QStringLiteral("select max(ContactManID) from ContactManInfo")).toInt();
    }

    // The dialog on these sources, shown; it stands as the program's contact dialog while it lives.
    std::unique_ptr<client::TFm_ContactEdit> openDialog() {
        auto dialog = std::make_unique<client::TFm_ContactEdit>(&owner, sources());
        client::Fm_ContactEdit = dialog.get();
        dialog->show();
        return dialog;
    }
    // An existing contact "甲" of group 1, in edit state as the edit command leaves it; its key.
    int editContact() {
        const int id = contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        openContacts();
        contacts.last();
        contacts.edit();
        return id;
    }
    // Ends the dialog as a user does: "ok", "cancel", "close" (the window's close box), "prior" or "next" (paging
    // off the row).
    static void finish(client::TFm_ContactEdit& dialog, const QString& action) {
        if (action == QLatin1String("ok"))
            dialog.BtnOk->click();
        else if (action == QLatin1String("cancel"))
            dialog.BitBtn2->click();
        else if (action == QLatin1String("close"))
            dialog.close();
        else if (action == QLatin1String("prior"))
            dialog.BtnPrior->click();
        else if (action == QLatin1String("next"))
            dialog.BtnNext->click();
        else
            QFAIL(qPrintable(QStringLiteral("no such action: ") + action));
    }
    // Columns "action" and "kept": the ways a new contact's dialog ends, and whether the contact is stored.
    static void addNewContactEndRows() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kept");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("paging off") << "prior" << true;
        QTest::newRow("cancel") << "cancel" << false;
    }

    // A new row as the add command leaves it.
    void appendNew(int groupId = 1) {
        contacts.append();
        contacts.fieldByName(QStringLiteral("GroupID"))->setValue(groupId);
        contacts.fieldByName(QStringLiteral("AddTime"))->setValue(QDate(2026, 12, 1));
    }

    QWidget owner;
    vm::Dataset contacts;
    vm::Dataset sex;
    vm::Dataset groups;
    vm::Dataset customField;
    vm::DataSource contactSource;
    vm::DataSource sexSource;
    vm::DataSource groupSource;
    vm::DataSource customSource;
};
