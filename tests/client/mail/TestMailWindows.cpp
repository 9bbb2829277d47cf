/*
 * Drives the mail account dialog (TFm_MailCfg), the compose window (TFm_SendMail) and the
 * recipient picker (TFm_SelectUser) through Qt Test against a database fixture rebuilt for each
 * test. initTestCase puts dialogs into scripted mode and shell calls into recording, so message
 * boxes, file choices and opened files are queued or captured instead of shown. init clears those
 * logs, so each test reads only its own entries. Stored settings are checked by dumping the
 * MailCfg table, contacts are seeded into ContactManInfo, and sending is checked against a local
 * SMTP responder whose recorded session is parsed back into headers and parts.
 */
#include "client/contacts/ShellIcons.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/mail/U_MailCfg.h"
#include "client/mail/U_SelectUser.h"
#include "client/mail/U_SendMail.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/os/Shell.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/MailText.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SmtpResponder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace client;
using vm::test::MailText;
using vm::test::SmtpResponder;
using vm::test::whenShown;

namespace {

// Flattens an action list into comparable text: separators become "-" and other actions give their
// icon text, so padding spaces inside a caption stay visible in the expected list.
QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->iconText());
    return texts;
}

} // namespace

// Each private slot is one test case; QtTest calls init before and cleanup after each of them, so
// every case starts with a fresh fixture, a new owner widget and empty dialog and shell logs.
class TestMailWindows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::DataModuleFixture> t;
    // Parent for the windows under test; sized 800 x 600 in init and deleted in cleanup.
    QWidget* owner = nullptr;
    // Scratch directory shared by every test in the run, so a second writeFile with the same name
    // overwrites the earlier file.
    QTemporaryDir files;

    // Runs one prepared statement with the values bound positionally in order; a failed exec fails
    // the current test with the driver's message, though QVERIFY2 returns only from this helper.
    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(t->fx.database());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The tests expect an empty string when the table has no rows and, for one row, the columns
    // joined by colons in the order server, address, user, password, sender name.
    QString mailCfg() { return t->fx.dump(QStringLiteral("select * from MailCfg")); }
    // Writes size bytes of 'x', truncating any earlier file of that name, and returns the full
    // path; the size tests rely on that exact byte count.
    QString writeFile(const QString& name, qint64 size) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'x'));
        return path;
    }
    // Clears the edit with select-all and a Delete key press, then commits the whole text in one
    // input-method event, so the widget receives the events a user's edit would rather than a
    // setText call.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Typed as an input method commits it, so Chinese text goes in as a user's would.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
    // Seeds six contacts in group 1, in this order, so a fresh table gives them IDs 1 to 6: one
    // has an empty address, one a NULL address, and two share an address, which the picker tests
    // rely on.
    void addContacts() {
        const QList<QPair<QString, QVariant>> rows{
            {QStringLiteral("张三"), QStringLiteral("zs@x.cn")},  {QStringLiteral("李四"), QStringLiteral("ls@y.cn")},
            {QStringLiteral("王五"), QString(QLatin1String(""))}, {QStringLiteral("赵六"), QVariant()},
            {QStringLiteral("钱七"), QStringLiteral("zs@x.cn")},  {QStringLiteral("孙八"), QStringLiteral("sb@z.cn")}};
        for (const auto& r : rows)
            exec(QStringLiteral("insert into ContactManInfo (Name, Email, GroupID) values (?, ?, 1)"),
                 {r.first, r.second});
    }
    // Joins one column of every top-level row with spaces so a whole list compares as one string;
    // hidden columns are read as well.
    static QString items(const QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts.join(QLatin1Char(' '));
    }
    // Attachment captions in list order, joined with spaces.
    static QString attachmentNames(const TFm_SendMail& w) {
        QStringList names;
        for (int i = 0; i < w.ListView1->count(); ++i)
            names << w.ListView1->item(i)->text();
        return names.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    // Runs once before all cases: scripted dialogs and recorded shell requests stay on for every
    // test.
    void initTestCase() {
        vm::Dialogs::setScripted(true);
        vm::Shell::setRecording(true);
    }
    void init() {
        t = std::make_unique<vm::test::DataModuleFixture>();
        // Global edit right read when a dialog is built: with 1 the account edits are writable,
        // while the tests below expect 0 and 2 to make them read-only. Tests that need another
        // value set it after init.
        CurEditRight = 1;
        owner = new QWidget;
        owner->resize(800, 600);
        // Empties the logs of shown dialogs and shell requests, so counts such as shown().size()
        // cover only the current test.
        vm::Dialogs::clearShown();
        vm::Shell::clearRequests();
    }
    // The owner goes before the fixture, since windows under test are parented to it and built on
    // the data module's connection.
    void cleanup() {
        delete owner;
        owner = nullptr;
        t.reset();
    }

    // --- The account dialog.

    void accountDialogLayout() {
        // Checks the single tab's grid row by row: caption label, its buddy edit and the field
        // that edit is bound to; then fills the form for a screenshot and rejects, so nothing is
        // stored.
        TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("邮件帐户设置"));
        QCOMPARE(dialog.PageControl1->count(), 1);
        QCOMPARE(dialog.PageControl1->tabText(0), QStringLiteral("帐户属性"));
        auto* grid = qobject_cast<QGridLayout*>(dialog.PageControl1->widget(0)->layout());
        QVERIFY(grid);
        const QStringList captions{"姓名", "邮件地址", "发送邮件服务器(SMTP)", "账号", "密码"};
        const QList<vm::DBEdit*> edits{dialog.Edt_SenderName, dialog.Edt_MailAddress, dialog.Edt_SmtpAddress,
                                       dialog.Edt_UserName, dialog.Edt_Pass};
        const QStringList fields{"SenderName", "MailAddress", "MailServer", "MailUser", "MailPass"};
        for (int row = 0; row < 5; ++row) {
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
            QCOMPARE(label->text(), captions[row]);
            QCOMPARE(label->buddy(), edits[row]);
            QCOMPARE(grid->itemAtPosition(row, 1)->widget(), edits[row]);
            QCOMPARE(edits[row]->dataField(), fields[row]);
        }
        QCOMPARE(dialog.Edt_Pass->echoMode(), QLineEdit::Password);
        QVERIFY(dialog.Edt_Pass->styleSheet().contains(QStringLiteral("lineedit-password-character: 42")));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("确定"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("取消"));
        type(dialog.Edt_SenderName, QStringLiteral("王小明"));
        type(dialog.Edt_MailAddress, QStringLiteral("xiaoming@mail.example.cn"));
        type(dialog.Edt_UserName, QStringLiteral("xiaoming"));
        type(dialog.Edt_Pass, QStringLiteral("secret"));
        // Calling the address field's exit handler directly fills the server from the address's
        // domain before the screenshot, without moving focus.
        dialog.Edt_MailAddressExit();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        shoot(&dialog, QStringLiteral("mail-account"));
        dialog.reject();
    }

    // Only OK writes: cancel, Esc and the title bar's close leave the table empty; OK stores one row.
    void accountDialogOnAnEmptyTable() {
        // Three ways to close without OK, each on a fresh dialog. Typing into an empty table puts
        // the dataset into Insert, and each close must cancel that insert so the dump stays empty.
        for (const auto& close : std::vector<std::function<void(TFm_MailCfg&)>>{
                 [](TFm_MailCfg& d) { d.cancelButton()->click(); },
                 [](TFm_MailCfg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, [](TFm_MailCfg& d) { d.close(); }}) {
            TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
            dialog.show();
            type(dialog.Edt_MailAddress, QStringLiteral("a@b.cn"));
            QCOMPARE(dialog.ADOQ_MailCfg->state(), vm::Dataset::State::Insert);
            close(dialog);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(mailCfg(), QString());
        }
        {
            TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
            dialog.show();
            type(dialog.Edt_SenderName, QStringLiteral("王小明"));
            type(dialog.Edt_MailAddress, QStringLiteral("xm@mail.example.cn"));
            type(dialog.Edt_UserName, QStringLiteral("xm"));
            type(dialog.Edt_Pass, QStringLiteral("密码1"));
            // The exit handler fills the server from the address, which is why the stored row
            // below starts with the domain although no server was typed.
            dialog.Edt_MailAddressExit();
            dialog.okButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(mailCfg(), QStringLiteral("mail.example.cn:xm@mail.example.cn:xm:密码1:王小明"));
        // The row is edited in place from now on, never a second one.
        {
            // A new dialog loads the existing row, so typing edits it instead of inserting; the
            // dump still holds one row, with only the server changed.
            TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
            QCOMPARE(dialog.Edt_SmtpAddress->text(), QStringLiteral("mail.example.cn"));
            // A port suffix is stored exactly as typed, as part of the server text.
            type(dialog.Edt_SmtpAddress, QStringLiteral("smtp.example.cn:587"));
            dialog.okButton()->click();
        }
        QCOMPARE(mailCfg(), QStringLiteral("smtp.example.cn:587:xm@mail.example.cn:xm:密码1:王小明"));
    }

    // Each row gives the typed address, the server text before, and the expected server once focus
    // leaves the address. The server is filled only when it is blank after trimming; the filled
    // text is everything after the first @, with surrounding blanks kept, so " x@ host " gives "
    // host ". An address without @, or one that is only blanks, leaves the server empty.
    void addressFillsTheServer_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("serverBefore");
        QTest::addColumn<QString>("serverAfter");
        QTest::newRow("domain taken") << "me@mail.x.cn"
                                      << ""
                                      << "mail.x.cn";
        QTest::newRow("blanks kept") << " me@ mail.x.cn "
                                     << ""
                                     << " mail.x.cn ";
        QTest::newRow("after the first @") << "a@b@c.cn"
                                           << ""
                                           << "b@c.cn";
        QTest::newRow("blank server replaced") << "me@x.cn"
                                               << "   "
                                               << "x.cn";
        QTest::newRow("entered server kept") << "me@x.cn"
                                             << "smtp.other.cn"
                                             << "smtp.other.cn";
        QTest::newRow("no @") << "me.x.cn"
                              << ""
                              << "";
        QTest::newRow("blank address") << "   "
                                       << ""
                                       << "";
    }
    // Drives real focus changes instead of calling the exit handler, so the dialog is made the
    // active window first; focus enters the address field and then leaves it, and each move is
    // awaited with QTRY.
    void addressFillsTheServer() {
        QFETCH(QString, address);
        QFETCH(QString, serverBefore);
        QFETCH(QString, serverAfter);
        TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        type(dialog.Edt_SmtpAddress, serverBefore);
        type(dialog.Edt_MailAddress, address);
        // The focus leaving the address field.
        dialog.Edt_MailAddress->setFocus();
        QTRY_VERIFY(dialog.Edt_MailAddress->hasFocus());
        dialog.Edt_UserName->setFocus();
        QTRY_VERIFY(dialog.Edt_UserName->hasFocus());
        QCOMPARE(dialog.Edt_SmtpAddress->text(), serverAfter);
        // The filled server must reach the dataset field as well as the widget, otherwise OK would
        // store a blank server.
        QCOMPARE(dialog.ADOQ_MailCfg->fieldByName(QStringLiteral("MailServer"))->asString(), serverAfter);
        dialog.reject();
    }

    // With CurEditRight 0 every edit is read-only; the keystrokes change nothing and OK closes
    // without posting, leaving the seeded row exactly as it was.
    void withoutEditRightNothingIsWritten() {
        // Positional values in table column order: server, address, user, password, sender name.
        exec(QStringLiteral("insert into MailCfg values ('s.cn', 'a@s.cn', 'a', 'p', 'A')"));
        CurEditRight = 0;
        TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
        for (vm::DBEdit* e : {dialog.Edt_SenderName, dialog.Edt_MailAddress, dialog.Edt_SmtpAddress,
                              dialog.Edt_UserName, dialog.Edt_Pass})
            QVERIFY(e->isReadOnly());
        QCOMPARE(dialog.Edt_MailAddress->text(), QStringLiteral("a@s.cn"));
        dialog.show();
        QTest::keyClicks(dialog.Edt_SmtpAddress, QStringLiteral("x"));
        dialog.okButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(mailCfg(), QStringLiteral("s.cn:a@s.cn:a:p:A"));
    }

    // Closing moves the focus out of the address field too; that must not start editing the settled row.
    void closingWithTheFocusInTheAddress() {
        // The blank server gives the exit handler something to fill: if focus leaving the address
        // started an edit, the server would change, and the final dump proves it stays blank after
        // both Cancel and OK.
        exec(QStringLiteral("insert into MailCfg values ('', 'a@s.cn', 'a', 'p', 'A')"));
        for (bool ok : {false, true}) {
            TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            dialog.Edt_MailAddress->setFocus();
            QTRY_VERIFY(dialog.Edt_MailAddress->hasFocus());
            if (ok)
                dialog.okButton()->click();
            else
                dialog.cancelButton()->click();
            // Browse means no edit is left pending after either button.
            QCOMPARE(dialog.ADOQ_MailCfg->state(), vm::Dataset::State::Browse);
        }
        QCOMPARE(mailCfg(), QStringLiteral(":a@s.cn:a:p:A"));
    }

    // CurEditRight 2 also makes the address read-only; with no row in the table, neither the
    // direct exit call nor OK may insert one.
    void withoutEditRightAnEmptyTableStaysEmpty() {
        CurEditRight = 2;
        TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
        QVERIFY(dialog.Edt_MailAddress->isReadOnly());
        dialog.show();
        QTest::keyClicks(dialog.Edt_MailAddress, QStringLiteral("a@b.cn"));
        dialog.Edt_MailAddressExit();
        dialog.okButton()->click();
        QCOMPARE(mailCfg(), QString());
    }

    // A trigger aborts every insert into MailCfg with its own message. The failed post shows one
    // error box carrying the database text and leaves the dialog open with the typed address, so
    // the user can retry or cancel; the later reject writes nothing.
    void refusedPostKeepsTheDialogOpen() {
        exec(
            QStringLiteral("create trigger refuse before insert on MailCfg begin select raise(abort, 'no mail'); end"));
        TFm_MailCfg dialog(owner, t->dm->ADOC_NSM);
        dialog.show();
        type(dialog.Edt_MailAddress, QStringLiteral("a@b.cn"));
        dialog.okButton()->click();
        QVERIFY(dialog.isVisible());
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Error);
        QVERIFY2(shown[0].text.contains(QStringLiteral("no mail")), qPrintable(shown[0].text));
        QCOMPARE(dialog.Edt_MailAddress->text(), QStringLiteral("a@b.cn"));
        dialog.reject();
        QCOMPARE(mailCfg(), QString());
    }

    // --- The compose window.

    void composeWindowLayout() {
        // Toolbar captions are compared with their padding spaces, and Save starts disabled.
        TFm_SendMail w(owner);
        QCOMPARE(w.windowTitle(), QStringLiteral("邮件发送"));
        QCOMPARE(actionTexts(w.ToolBar1->actions()),
                 (QStringList{"  发 送 ", "保存邮件", "附 件", "SMTP设置", "-", "退 出"}));
        // The send button shows the action's text, padding included.
        QCOMPARE(qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(w.TB_Send))->text(),
                 QStringLiteral("  发 送 "));
        QVERIFY(!w.TB_Save->isEnabled());
        QCOMPARE(w.Btn_Recipients->text(), QStringLiteral("收件人"));
        QVERIFY(w.Btn_Recipients->autoRaise());
        QCOMPARE(w.Label1->text(), QStringLiteral("主题"));
        QCOMPARE(w.Label1->buddy(), w.Edt_Subject);
        QCOMPARE(actionTexts(w.PopupMenu1->actions()),
                 (QStringList{"添加", "删除", "-", "列表", "大图标", "小图标", "-", "查看"}));
        QCOMPARE(w.Panel2->text(), QStringLiteral("正在发送邮件，请稍候......"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The attachment list and the sending panel stay hidden until there is something to show.
        QVERIFY(!w.ListView1->isVisible());
        QVERIFY(!w.Panel2->isVisible());
        w.M_MailAddress->setPlainText(QStringLiteral("zs@x.cn;ls@y.cn"));
        w.Edt_Subject->setText(QStringLiteral("周末聚会"));
        w.M_Body->setPlainText(QStringLiteral("各位：\n周六下午三点，老地方见。"));
        shoot(&w, QStringLiteral("mail-compose"));
        // The exit action must close the window.
        w.TB_ExitClick();
        QVERIFY(!w.isVisible());
    }

    // Bytes under 1024 show as a whole number with B, 1024 up to 1048575 as kilobytes with two
    // decimals and K, and 3145728 as 3.00M; every text is right-aligned to nine characters.
    // 1048575 / 1024 = 1023.999, which rounds to 1024.00K rather than moving to M.
    void attachmentSizeText_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 bytes") << qint64(500) << "     500B";
        QTest::newRow("empty file") << qint64(0) << "       0B";
        QTest::newRow("1023 bytes") << qint64(1023) << "    1023B";
        QTest::newRow("exactly 1024") << qint64(1024) << "    1.00K";
        QTest::newRow("2048") << qint64(2048) << "    2.00K";
        QTest::newRow("just under a megabyte") << qint64(1048575) << " 1024.00K";
        QTest::newRow("3 MB") << qint64(3145728) << "    3.00M";
    }
    void attachmentSizeText() {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(AttachmentSizeText(writeFile(QStringLiteral("f.bin"), size)), text);
        // A path with no file gives a bare "0", with no padding or unit, unlike the empty file's "
        // 0B".
        QCOMPARE(AttachmentSizeText(files.filePath(QStringLiteral("missing.bin"))), QStringLiteral("0"));
    }

    // Each pushFile queues the path that the next scripted file dialog returns; pushing an empty
    // path makes that dialog return nothing, as a cancel does.
    void attachments() {
        const QString doc = writeFile(QStringLiteral("报告.doc"), 2048);
        const QString png = writeFile(QStringLiteral("photo.png"), 500);
        TFm_SendMail w(owner);
        w.show();
        // Attaching: a chosen file that exists, the same file again, a missing file, a cancelled dialog.
        vm::Dialogs::pushFile(doc);
        w.TB_AttachClick();
        // The list appears as soon as it holds an attachment.
        QVERIFY(w.ListView1->isVisible());
        vm::Dialogs::pushFile(png);
        w.N1Click();
        vm::Dialogs::pushFile(doc);
        w.TB_AttachClick();
        vm::Dialogs::pushFile(files.filePath(QStringLiteral("gone.txt")));
        w.TB_AttachClick();
        vm::Dialogs::pushFile(QString());
        w.TB_AttachClick();
        // The same file chosen twice gives two entries, while the missing file and the cancelled
        // choice add nothing.
        QCOMPARE(attachmentNames(w), QStringLiteral("报告.doc photo.png 报告.doc"));
        QCOMPARE(w.AttachmentPaths(), (QStringList{doc, png, doc}));
        // Each item keeps its size text under SizeTextRole, formatted as in attachmentSizeText.
        QCOMPARE(w.ListView1->item(0)->data(TFm_SendMail::SizeTextRole).toString(), QStringLiteral("    2.00K"));
        QCOMPARE(w.ListView1->item(1)->data(TFm_SendMail::SizeTextRole).toString(), QStringLiteral("     500B"));
        QVERIFY(!w.ListView1->item(0)->icon().isNull());
        // The icon is the shell icon for the file's extension, so any .doc name must give the same
        // cache key.
        QCOMPARE(w.ListView1->item(0)->icon().cacheKey(),
                 ShellIcon(GetShellIconIndex(QStringLiteral("x.doc"))).cacheKey());

        // Views.
        w.N5Click();
        QCOMPARE(w.ListView1->viewMode(), QListView::IconMode);
        QCOMPARE(w.ListView1->iconSize(), QSize(32, 32));
        shoot(&w, QStringLiteral("mail-attachments-large"));
        w.N6Click();
        QCOMPARE(w.ListView1->viewMode(), QListView::ListMode);
        QCOMPARE(w.ListView1->flow(), QListView::LeftToRight);
        QCOMPARE(w.ListView1->iconSize(), QSize(16, 16));
        shoot(&w, QStringLiteral("mail-attachments-small"));
        w.N4Click();
        QCOMPARE(w.ListView1->viewMode(), QListView::ListMode);
        QCOMPARE(w.ListView1->flow(), QListView::TopToBottom);
        QCOMPARE(w.ListView1->iconSize(), QSize(16, 16));
        shoot(&w, QStringLiteral("mail-attachments-list"));

        // Viewing and removing need a selected item.
        w.ListView1->clearSelection();
        w.N8Click();
        w.N2Click();
        QCOMPARE(vm::Shell::requests().size(), 0);
        QCOMPARE(w.ListView1->count(), 3);
        w.ListView1->setCurrentRow(1);
        // With row 1 current, the open request targets that attachment's full path, not its
        // caption.
        w.N8Click();
        QCOMPARE(vm::Shell::requests().size(), 1);
        QCOMPARE(vm::Shell::requests()[0].action, vm::Shell::Action::OpenFile);
        QCOMPARE(vm::Shell::requests()[0].target, png);
        const QRect cell = w.ListView1->visualItemRect(w.ListView1->item(0));
        // A click and then a double-click on the first item opens it through the view, adding a
        // second request for that item's path.
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(vm::Shell::requests().size(), 2);
        QCOMPARE(vm::Shell::requests()[1].target, doc);
        // Removal acts on the item just clicked, the first, and keeps the others in order.
        w.N2Click();
        QCOMPARE(attachmentNames(w), QStringLiteral("photo.png 报告.doc"));
        // Removing the current first row twice more empties the list, which hides it again.
        for (int i = 0; i < 2; ++i) {
            w.ListView1->setCurrentRow(0);
            w.N2Click();
        }
        QCOMPARE(w.ListView1->count(), 0);
        QVERIFY(!w.ListView1->isVisible());
    }

    // Each view lays the items out afresh, whichever view came before.
    void viewsAfterLargeIcons_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("list") << "N4";
        QTest::newRow("small icons") << "N6";
    }
    // Adds two small files, switches to large icons, then to the view under test; the item rects
    // show whether the large-icon layout was dropped.
    void viewsAfterLargeIcons() {
        QFETCH(QString, view);
        TFm_SendMail w(owner);
        w.show();
        for (const QString& name : {QStringLiteral("a.doc"), QStringLiteral("b.doc")})
            QVERIFY(w.AddAttachment(writeFile(name, 10)));
        w.N5Click();
        // findChild matches on objectName, so the data row's string must equal the action's name
        // exactly; an unknown name yields a null pointer.
        w.findChild<QAction*>(view)->trigger();
        const QRect first = w.ListView1->visualItemRect(w.ListView1->item(0));
        const QRect second = w.ListView1->visualItemRect(w.ListView1->item(1));
        // Neighbours sit a small icon's row or a name's width apart, not on the large icons' 96 x 64 grid.
        QVERIFY2(first.height() < 32, qPrintable(QString::number(first.height())));
        const QPoint step = second.topLeft() - first.topLeft();
        if (view == "N4")
            QVERIFY2(step.x() == 0 && step.y() < 32, qPrintable(QStringLiteral("%1 %2").arg(step.x()).arg(step.y())));
        else
            QVERIFY2(step.y() == 0 && step.x() < 96, qPrintable(QStringLiteral("%1 %2").arg(step.x()).arg(step.y())));
    }

    // Recipients that are empty, or only spaces, tabs and line breaks, count as blank.
    void blankRecipientsAreRefused_data() {
        QTest::addColumn<QString>("recipients");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks and lines") << "   \n \t ";
    }
    void blankRecipientsAreRefused() {
        QFETCH(QString, recipients);
        TFm_SendMail w(owner);
        w.show();
        QApplication::setActiveWindow(&w);
        w.M_MailAddress->setPlainText(recipients);
        w.Edt_Subject->setFocus();
        // A refusal shows one information box and moves focus back to the recipients memo, which
        // is why focus starts in the subject and the window is made active first.
        w.TB_SendClick();
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Information);
        QCOMPARE(shown[0].text, QStringLiteral("收件人地址不能不空，请输入！"));
        QTRY_VERIFY(w.M_MailAddress->hasFocus());
        QVERIFY(w.isVisible());
    }

    // A mail written in the window arrives whole; the window closes after the box.
    void sentMailClosesTheWindow() {
        // The account row points at the local responder's port, so the send goes to this test's
        // server.
        SmtpResponder smtp;
        exec(QStringLiteral("insert into MailCfg values (?, 'me@example.org', 'me', 'pw', '我')"),
             {QStringLiteral("127.0.0.1:%1").arg(smtp.port())});
        const QString doc = writeFile(QStringLiteral("名单.xls"), 3000);
        TFm_SendMail w(owner);
        w.show();
        bool disabledWhileSending = false;
        // Catches the Show event of the sending panel, which happens while the send is running; at
        // that moment it records whether the toolbar and body are disabled and takes the
        // screenshot.
        struct Watch : QObject {
            std::function<void()> onShow;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show)
                    onShow();
                // Returning false lets the panel go on handling the event as usual.
                return false;
            }
        } watch;
        watch.onShow = [&] {
            disabledWhileSending = !w.ToolBar1->isEnabled() && !w.M_Body->isEnabled();
            shoot(&w, QStringLiteral("mail-sending"));
        };
        w.Panel2->installEventFilter(&watch);
        w.M_MailAddress->setPlainText(QStringLiteral("zs@x.cn;ls@y.cn"));
        w.Edt_Subject->setText(QStringLiteral("名单"));
        // A line holding a lone dot would end the SMTP DATA phase unless the sender escapes it;
        // the parsed body part must still contain it, with line ends turned into CRLF.
        w.M_Body->setPlainText(QStringLiteral("第一行\n.\n末行"));
        vm::Dialogs::pushFile(doc);
        w.TB_AttachClick();
        w.TB_SendClick();
        QVERIFY(disabledWhileSending);
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("邮件发送完毕！"));
        // The completion box comes first, then the window is accepted and closed.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // Waits until the responder sees the session end before reading what it recorded.
        QVERIFY(smtp.waitForSessionsEnded());
        const MailText mail = MailText::parse(smtp.record().data);
        QVERIFY2(mail.problem.isEmpty(), qPrintable(mail.problem));
        QCOMPARE(mail.header("Subject"), QStringLiteral("名单"));
        // Semicolon-separated recipients must arrive as a comma-separated To header.
        QCOMPARE(mail.header("To"), QStringLiteral("zs@x.cn, ls@y.cn"));
        QCOMPARE(mail.parts.size(), 2);
        QCOMPARE(QString::fromUtf8(mail.parts[0].content), QStringLiteral("第一行\r\n.\r\n末行"));
        QCOMPARE(mail.parts[1].fileName, QStringLiteral("名单.xls"));
        QCOMPARE(mail.parts[1].content, QByteArray(3000, 'x'));
    }

    // After a failure the window is back, with everything typed.
    void failedSendKeepsTheMail_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("text");
        QTest::newRow("authentication refused") << true << "验证失败";
        QTest::newRow("no server at the port") << false << "无法连接邮件服务器 127.0.0.1:";
    }
    // The responder answers AUTH with 535 so authentication fails; for the unreachable case, a
    // port is taken from a listener that is closed at once, so nothing listens there. An
    // authentication failure is expected as an information box, a connection failure as an error
    // whose text begins with the server and port.
    void failedSendKeepsTheMail() {
        QFETCH(bool, reachable);
        QFETCH(QString, text);
        SmtpResponder::Script script;
        script.authReply = "535 5.7.8 Error: authentication failed";
        SmtpResponder smtp(script);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 closedPort = closed.serverPort();
        closed.close();
        exec(QStringLiteral("insert into MailCfg values (?, 'me@example.org', 'me', 'pw', '我')"),
             {QStringLiteral("127.0.0.1:%1").arg(reachable ? smtp.port() : closedPort)});
        const QString doc = writeFile(QStringLiteral("a.txt"), 10);
        TFm_SendMail w(owner);
        w.show();
        w.M_MailAddress->setPlainText(QStringLiteral("zs@x.cn"));
        w.Edt_Subject->setText(QStringLiteral("主题"));
        w.M_Body->setPlainText(QStringLiteral("正文"));
        vm::Dialogs::pushFile(doc);
        w.TB_AttachClick();
        w.TB_SendClick();
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(text), qPrintable(shown[0].text));
        QCOMPARE(shown[0].kind, reachable ? vm::Dialogs::Kind::Information : vm::Dialogs::Kind::Error);
        QVERIFY(w.isVisible());
        // After the failure, controls are enabled again, the sending panel is hidden, and every
        // field and attachment is kept as entered.
        QVERIFY(w.ToolBar1->isEnabled() && w.M_Body->isEnabled() && w.M_MailAddress->isEnabled());
        QVERIFY(!w.Panel2->isVisible());
        QCOMPARE(w.M_MailAddress->toPlainText(), QStringLiteral("zs@x.cn"));
        QCOMPARE(w.Edt_Subject->text(), QStringLiteral("主题"));
        QCOMPARE(w.M_Body->toPlainText(), QStringLiteral("正文"));
        QCOMPARE(w.AttachmentPaths(), QStringList{doc});
    }

    // whenShown returns a watcher that runs the callback when a TFm_MailCfg is shown; rejecting
    // there lets the modal call return. The const local keeps the watcher alive until the test
    // ends.
    void smtpSettingsOpensTheAccount() {
        TFm_SendMail w(owner);
        w.show();
        QString title;
        const auto watch = whenShown<TFm_MailCfg>([&title](TFm_MailCfg* d) {
            title = d->windowTitle();
            d->reject();
        });
        w.TB_SmtpSetClick();
        QCOMPARE(title, QStringLiteral("邮件帐户设置"));
    }

    // --- The recipient picker.

    void pickerChoices() {
        // Contacts with an empty or NULL address are left out, a duplicated address stays, and the
        // hidden third column holds the contact IDs, so 3 and 4 are missing.
        addContacts();
        TFm_SelectUser picker(owner, t->dm->ADOC_NSM);
        QCOMPARE(picker.windowTitle(), QStringLiteral("收件人选择"));
        QCOMPARE(picker.Label1->text(), QStringLiteral("收件人选择:"));
        QCOMPARE(picker.ListView1->headerItem()->text(0), QStringLiteral("姓名"));
        QCOMPARE(picker.ListView1->headerItem()->text(1), QStringLiteral("邮件地址"));
        QCOMPARE(picker.ListView2->headerItem()->text(1), QStringLiteral("邮件地址"));
        QCOMPARE(picker.Btn_Add->text(), QStringLiteral("->"));
        QCOMPARE(picker.Btn_AddAll->text(), QStringLiteral("->>>"));
        QCOMPARE(items(picker.ListView1, 0), QStringLiteral("张三 李四 钱七 孙八"));
        QCOMPARE(items(picker.ListView1, 1), QStringLiteral("zs@x.cn ls@y.cn zs@x.cn sb@z.cn"));
        QCOMPARE(items(picker.ListView1, 2), QStringLiteral("1 2 5 6"));
        QVERIFY(picker.ListView1->isColumnHidden(2));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The buttons' captions are not cut (a skin's wider padding cut "->>>" once).
        for (QPushButton* b : {picker.Btn_Add, picker.Btn_AddAll})
            QVERIFY(b->width() >= b->sizeHint().width());

        picker.Btn_Add->click(); // nothing selected
        QCOMPARE(picker.ListView2->topLevelItemCount(), 0);
        picker.ListView1->setCurrentItem(picker.ListView1->topLevelItem(1));
        picker.Btn_Add->click();
        // Adding the same contact twice lists it only once.
        picker.Btn_Add->click();
        QCOMPARE(items(picker.ListView2, 0), QStringLiteral("李四"));
        QVERIFY(picker.IsRecipientListed(QStringLiteral("ls@y.cn")));
        // The listed check compares addresses case-sensitively.
        QVERIFY(!picker.IsRecipientListed(QStringLiteral("LS@y.cn")));
        // Add-all appends, in list order, each contact whose address is not listed yet: the second
        // one is already there and a later contact sharing the first one's address is skipped, so
        // three remain.
        picker.Btn_AddAll->click();
        QCOMPARE(items(picker.ListView2, 0), QStringLiteral("李四 张三 孙八"));
        QCOMPARE(items(picker.ListView2, 1), QStringLiteral("ls@y.cn zs@x.cn sb@z.cn"));
        shoot(&picker, QStringLiteral("mail-picker"));
        picker.okButton()->click();
        // OK joins the chosen addresses with semicolons, in list order.
        QCOMPARE(picker.FChosenAddresses, QStringLiteral("ls@y.cn;zs@x.cn;sb@z.cn"));
    }

    // A double-click on a row adds it like the add button; Cancel leaves FChosenAddresses empty
    // even after that addition.
    void pickerDoubleClickAndCancel() {
        addContacts();
        TFm_SelectUser picker(owner, t->dm->ADOC_NSM);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTreeWidgetItem* last = picker.ListView1->topLevelItem(3);
        picker.ListView1->setCurrentItem(last);
        const QRect cell = picker.ListView1->visualItemRect(last);
        QTest::mouseClick(picker.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(picker.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(items(picker.ListView2, 1), QStringLiteral("sb@z.cn"));
        picker.cancelButton()->click();
        QCOMPARE(picker.FChosenAddresses, QString());
    }

    // The picker's choice replaces the memo; a cancelled picker leaves it as typed.
    void recipientsButton() {
        // Each whenShown watcher answers the modal picker opened by the button: first a cancel,
        // which must keep the typed text, then picks of the first and fourth listed contacts,
        // whose semicolon-joined addresses replace it.
        addContacts();
        TFm_SendMail w(owner);
        w.show();
        w.M_MailAddress->setPlainText(QStringLiteral("typed@x.cn"));
        const auto watch = whenShown<TFm_SelectUser>([](TFm_SelectUser* p) { p->cancelButton()->click(); });
        w.Btn_Recipients->click();
        QCOMPARE(w.M_MailAddress->toPlainText(), QStringLiteral("typed@x.cn"));
        const auto choose = whenShown<TFm_SelectUser>([](TFm_SelectUser* p) {
            p->ListView1->setCurrentItem(p->ListView1->topLevelItem(0));
            p->Btn_Add->click();
            p->ListView1->setCurrentItem(p->ListView1->topLevelItem(3));
            p->Btn_Add->click();
            p->okButton()->click();
        });
        w.Btn_Recipients->click();
        QCOMPARE(w.M_MailAddress->toPlainText(), QStringLiteral("zs@x.cn;sb@z.cn"));
    }
};

// QTEST_MAIN creates the QApplication these widgets need and runs every private slot in
// declaration order.
QTEST_MAIN(TestMailWindows)
#include "TestMailWindows.moc"
