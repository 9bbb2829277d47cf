/*
 * Sets up a test database with the client's contact, group and custom-field datasets on one
 * connection, plus a temporary folder where tables become workbooks. start() must run before
 * anything else. It points the client's global paths at the fixture, grants edit right and seeds
 * two groups. It then opens the datasets and clears recorded dialogs. reopen() serves as the
 * reload callback handed to the import and export code, and reloads counts its calls so tests can
 * check how often a run reloaded the lists.
 */
#pragma once

#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/office/XlsWriter.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TableRows.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace exchange_test {

using vm::test::shownTexts;
using vm::test::Table;

// A fresh database with two groups (家人, and 同学 below it), the client's datasets on it and a folder for
// workbooks.
struct Fixture {
    vm::test::AppFixture fx;
    vm::Connection connection;
    vm::Dataset contact;
    vm::Dataset group;
    vm::Dataset customField;
    QTemporaryDir files;
    QWidget owner;
    // Incremented only by reopen(); tests compare it to 0 or 1 to see whether an import reloaded
    // the lists.
    int reloads = 0;

    // Returns false when the app fixture failed to build; callers report fx.error() in that case.
    bool start() {
        if (!fx.isValid())
            return false;
        client::AppPath = fx.appPath();
        client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
        client::CurEditRight = 1;
        fx.exec(QStringLiteral("insert into ContactGroup (GroupID, GroupName, ParentGroupID, SortNum) values "
                               "(1, '家人', 0, 1); insert into ContactGroup (GroupID, GroupName, ParentGroupID, "
                               "SortNum) values (2, '同学', 1, 2)"));
        connection.setConnectionString(fx.connectionString());
        connection.open();
        // The main window's lists carry the group's name, looked up by GroupID.
        contact.addLookupField(QStringLiteral("GroupName"), vm::FieldType::Text, QStringLiteral("GroupID"), &group,
                               QStringLiteral("GroupID"), QStringLiteral("GroupName"), 50);
        // The group set opens first, ahead of contact, whose GroupName lookup points at it.
        for (auto [set, sql] :
             {std::pair{&group, "Select * from ContactGroup"}, std::pair{&contact, "Select * from ContactManInfo"},
              std::pair{&customField, "Select * From CustomField "}}) {
            set->setConnection(&connection);
            set->setSql(QString::fromUtf8(sql));
            set->open();
        }
        // Group 1 becomes the selected group, so imported rows with a blank group cell land in it.
        group.locate(QStringLiteral("GroupID"), {1});
        // Dialogs raised during setup are dropped so a test's shownTexts() checks see only its own
        // messages.
        vm::Dialogs::clearShown();
        return true;
    }
    // Groups reopen before contacts so the GroupName lookup can find groups that an import has
    // just added.
    void reopen() {
        ++reloads;
        group.close();
        group.open();
        contact.close();
        contact.open();
    }
    // Each call writes a new file (book1.xls, book2.xls, ...) so earlier workbooks of a test stay
    // on disk; a write failure is only logged, and the path is still returned.
    QString workbook(const Table& t, const vm::XlsWriter::Options& options = {}) {
        const QString path = files.filePath(QStringLiteral("book%1.xls").arg(++m_books));
        QString error;
        if (!vm::XlsWriter::write(path, t, options, &error))
            qWarning() << error;
        return path;
    }

private:
    int m_books = 0;
};

} // namespace exchange_test
