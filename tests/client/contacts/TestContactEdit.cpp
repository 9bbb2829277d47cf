#include "ContactEditFixture.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBLookupComboBox.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/os/Shell.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace client;

namespace {

std::unique_ptr<TFm_ContactEdit> openDialog(ContactEditFixture& f) {
    auto dialog = std::make_unique<TFm_ContactEdit>(&f.owner, f.sources());
    Fm_ContactEdit = dialog.get();
    dialog->show();
    return dialog;
}

vm::DBEdit* edit(TFm_ContactEdit* dialog, const QString& field) {
    return dialog->findChild<vm::DBEdit*>(QStringLiteral("DBEdit_") + field);
}

// Key presses carrying the text, one character each (Chinese included), as an input method delivers them.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void type(TFm_ContactEdit* dialog, const QString& field, const QString& text) {
    vm::DBEdit* e = edit(dialog, field);
    QVERIFY2(e, qPrintable(field));
    e->setFocus();
    e->selectAll();
    typeInto(e, text);
}

// A new row as the add command leaves it.
void appendNew(ContactEditFixture& f, int groupId = 1) {
    f.contacts.append();
    f.contacts.fieldByName(QStringLiteral("GroupID"))->setValue(groupId);
    f.contacts.fieldByName(QStringLiteral("AddTime"))->setValue(QDate(2026, 12, 1));
}

} // namespace

class TestContactEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows stored with owner -1 while the contact is new: the dialog's own are shown, given the new key or
    // removed; another client's -1 rows are never touched.
    void childRowsOfNewContact_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ownRowsKept");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("page back") << "prior" << true;
        QTest::newRow("page forward") << "next" << true;
    }
    void childRowsOfNewContact() {
        QFETCH(QString, action);
        QFETCH(bool, ownRowsKept);
        ContactEditFixture f;
        const int existing = f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID, Title) values (1, -1, 'other');"
                                         "Insert into Accessories (AccessoriesID, ContactManID, FileName) values "
                                         "(1, -1, 'other');"
                                         "Insert into ContactInfo (ContactID, ContactManID, ContactMan) values "
                                         "(1, -1, 'other')")));
        f.openContacts();
        appendNew(f);
        auto dialog = openDialog(f);
        QCOMPARE(dialog->FContactManID, -1);
        QCOMPARE(dialog->ADOQ_Pic->recordCount(), 0);
        QCOMPARE(dialog->ADOQ_Accessories->recordCount(), 0);
        QCOMPARE(dialog->ADOQ_ContactInfo->recordCount(), 0);

        // The pages store their rows at once and hand the keys over.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID, Title) values (2, -1, 'mine');"
                                         "Insert into Accessories (AccessoriesID, ContactManID, FileName) values "
                                         "(2, -1, 'mine');"
                                         "Insert into ContactInfo (ContactID, ContactManID, ContactMan) values "
                                         "(2, -1, 'mine')")));
        dialog->RegisterNewChildRow(ChildTable::Pic, 2);
        dialog->RegisterNewChildRow(ChildTable::Accessories, 2);
        dialog->RegisterNewChildRow(ChildTable::ContactInfo, 2);
        dialog->LoadContactChildren();
        QCOMPARE(dialog->ADOQ_Pic->recordCount(), 1);
        QCOMPARE(dialog->ADOQ_Accessories->recordCount(), 1);
        QCOMPARE(dialog->ADOQ_ContactInfo->recordCount(), 1);
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("乙"));

        if (action == QLatin1String("ok"))
            dialog->BtnOk->click();
        else if (action == QLatin1String("cancel"))
            dialog->BitBtn2->click();
        else if (action == QLatin1String("close"))
            dialog->close();
        else if (action == QLatin1String("prior"))
            dialog->BtnPrior->click();
        else
            dialog->BtnNext->click();
        if (action == QLatin1String("prior") || action == QLatin1String("next")) {
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->NewChildRows(ChildTable::Pic).isEmpty());
        } else {
            QVERIFY(!dialog->isVisible());
        }
        dialog.reset();

        const QString newKey = f.fx.dump(QStringLiteral("select ContactManID from ContactManInfo where Name='乙'"));
        QCOMPARE(newKey.isEmpty(), !ownRowsKept);
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID from ContactManInfo where Name='甲'")),
                 QString::number(existing));
        for (const char* table : {"Pic", "Accessories", "ContactInfo"}) {
            const QString rows = f.fx.dump(
                QStringLiteral("select ContactManID from %1 order by ContactManID").arg(QString::fromLatin1(table)));
            QCOMPARE(rows, ownRowsKept ? QStringLiteral("-1|") + newKey : QStringLiteral("-1"));
        }
    }

    void pictures() {
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, Sex, GroupID, MobilePhone, Address, BirthDay"),
                  QStringLiteral("'张三', 1, 1, '13800000000', '北京市海淀区', '1980-03-07 00:00:00'"));
        f.openContacts();
        f.contacts.edit();
        auto dialog = openDialog(f);
        for (int page = 0; page < dialog->PageControl1->count(); ++page) {
            dialog->PageControl1->setCurrentIndex(page);
            shoot(dialog.get(), QStringLiteral("contact-edit-page%1").arg(page + 1));
        }
        QCOMPARE(dialog->size(), QSize(593, 482));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("联系人信息"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Lbl_Name"))->text(), QStringLiteral("姓名"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Lbl_CustomField50"))->text(),
                 QStringLiteral("自定义字段五十"));
        QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), QStringLiteral("张三"));
    }
};

QTEST_MAIN(TestContactEdit)
#include "TestContactEdit.moc"
