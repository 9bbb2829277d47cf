/*
 * Tests the data-aware controls against a fixture database with two contact rows and a sex list.
 * Each test binds a control to a DataSource over a Dataset, then drives it with keys, setters, the
 * accessibility interface or dataset moves, and compares what the control shows with the field.
 * init builds the fixture, connection, both datasets and their sources before every test, and
 * cleanup destroys them in reverse so nothing is left pointing at a destroyed object.
 * BoundControl, makeControl, enter and showAndEnter let the table-driven tests build one control
 * of any kind and feed it input in one of three ways. Raised dialogs are read back through
 * Dialogs::shown, and notices are found with Notice::shownAt.
 */
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBCheckBox.h"
#include "platform/data/widgets/DBComboBox.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBImage.h"
#include "platform/data/widgets/DBLabel.h"
#include "platform/data/widgets/DBLookupComboBox.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Notice.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

using vm::test::setAccessibleText;
using vm::test::typeText;

// Runs a named accessibility action on the widget. A failed QVERIFY here returns only from this
// helper and marks the test failed, so callers that go on must check QTest::currentTestFailed, as
// controlStoresWhatItShows does.
static void doAccessibleAction(QWidget* w, const QString& action) {
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(w);
    QVERIFY(ai && ai->actionInterface());
    QVERIFY(ai->actionInterface()->actionNames().contains(action));
    ai->actionInterface()->doAction(action);
}

// Declared ahead because showAndEnter in the class takes a BoundControl by reference before the
// struct is defined below.
struct BoundControl;

// Data-aware controls bound to a contact dataset: they show the current row and write what is typed into it.
class TestDataWidgets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editWritesAndFollowsRow();
    void editKeepsGbkLimit_data();
    void editKeepsGbkLimit();
    void editRefusedValueIsReported();
    void memoCheckBoxAndLabel();
    void memoKeepsItsOwnLimit();
    void lookupComboChoosesKey();
    void dateEditKeepsNull();
    void imageShowsBlob();
    void disabledControlsWaitForEnable();
    void readOnlyLinkNeverWrites();
    void controlStoresWhatItShows_data();
    void controlStoresWhatItShows();
    void controlWithoutWriteShowsTheField_data();
    void controlWithoutWriteShowsTheField();
    void comboListFilledLaterWritesNothing();
    void dateTakesTypedForms_data();
    void dateTakesTypedForms();
    void dateTabMovesOn();
    void dateCalendarOfEmptyDateOpensAtToday();
    void cutTextIsNoticed_data();
    void cutTextIsNoticed();

private:
    // Declared in dependency order: the fixture, then the connection, then datasets on that
    // connection, then sources over the datasets. cleanup resets them in exactly the reverse
    // order.
    std::unique_ptr<vm::test::AppFixture> m_fx;
    std::unique_ptr<vm::Connection> m_conn;
    std::unique_ptr<vm::Dataset> m_ds;
    std::unique_ptr<vm::DataSource> m_source;
    // The sex list a lookup combo chooses from.
    std::unique_ptr<vm::Dataset> m_sex;
    // Passed to every lookup combo as its list source; the contact datasets never read it.
    std::unique_ptr<vm::DataSource> m_sexSource;

    // The control of the kind on the current row, shown, with the input put in the given way.
    void showAndEnter(BoundControl& c, const QString& kind, const QString& way, const QString& input);
};

void TestDataWidgets::init() {
    // Scripted mode is turned on before any control exists, and the shown list is cleared, so the
    // dialog count in editRefusedValueIsReported covers only the current test.
    vm::Dialogs::setScripted(true);
    vm::Dialogs::clearShown();
    m_fx = std::make_unique<vm::test::AppFixture>();
    QVERIFY2(m_fx->isValid(), qPrintable(m_fx->error()));
    // The first row has a name, Sex 2, IsDefault 1, a birthday and Remark2; the second has Sex 1
    // and IsDefault 0, with BirthDay, Remark2 and CityName left null. Many tests depend on that
    // second row's nulls.
    QVERIFY(m_fx->exec(QStringLiteral("insert into ContactManInfo (Name, Sex, IsDefault, BirthDay, Remark2) values "
                                      "('张三', 2, 1, '1980-03-07 00:00:00', 'r1');"
                                      "insert into ContactManInfo (Name, Sex, IsDefault) values ('李四', 1, 0)")));
    m_conn = std::make_unique<vm::Connection>();
    m_conn->setConnectionString(m_fx->connectionString());
    m_conn->open();
    m_ds = std::make_unique<vm::Dataset>();
    m_ds->setConnection(m_conn.get());
    // Ordering by ContactManID keeps the rows in insert order, so next() always moves from the
    // filled row to the sparse one.
    m_ds->setSql("select * from ContactManInfo order by ContactManID");
    m_ds->open();
    m_source = std::make_unique<vm::DataSource>(m_ds.get());
    m_sex = std::make_unique<vm::Dataset>();
    m_sex->setConnection(m_conn.get());
    m_sex->setSql("select * from Sex order by SexID");
    m_sex->open();
    m_sexSource = std::make_unique<vm::DataSource>(m_sex.get());
}

// Each source holds a raw pointer to its dataset and each dataset to the connection, so dependants
// are reset first. Scripted dialogs are switched off last.
void TestDataWidgets::cleanup() {
    m_sexSource.reset();
    m_sex.reset();
    m_source.reset();
    m_ds.reset();
    m_conn.reset();
    m_fx.reset();
    vm::Dialogs::setScripted(false);
}

void TestDataWidgets::editWritesAndFollowsRow() {
    vm::DBEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField("Name");
    QCOMPARE(edit.text(), QStringLiteral("张三"));
    edit.setFocus();
    // Moves the cursor to the end without selecting, so the typed key appends instead of replacing
    // the name.
    edit.end(false);
    QTest::keyClicks(&edit, "X");
    // A single keystroke is enough to put the dataset into Edit state and write the new text into
    // the field at once.
    QCOMPARE(m_ds->state(), vm::Dataset::State::Edit);
    QCOMPARE(m_ds->fieldByName("Name")->asString(), QStringLiteral("张三X"));
    m_ds->next();
    QCOMPARE(edit.text(), QStringLiteral("李四"));
    // Returning to the first row shows the appended text, so the change made in Edit state
    // survives leaving the row.
    m_ds->prior();
    QCOMPARE(edit.text(), QStringLiteral("张三X"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // After select-all and Backspace the posted field holds an empty string, not null: an emptied
    // edit does not clear the field.
    m_ds->post();
    QVERIFY(!m_ds->fieldByName("Name")->isNull());
    QCOMPARE(m_ds->fieldByName("Name")->asString(), QString());
}

void TestDataWidgets::editKeepsGbkLimit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Worked numbers for a 20-byte column: 20 ASCII characters fit. Ten hanzi fit at two GBK bytes
    // each. With "1" first, nine hanzi make 19 bytes and the tenth would make 21. A full field
    // refuses the X. Eighteen digits plus one hanzi make 20, so the second hanzi is refused.
    QTest::newRow("ascii") << "" << 0 << "123456789012345678901234"
                           << "12345678901234567890";
    QTest::newRow("hanzi") << "" << 0 << QStringLiteral("一二三四五六七八九十百千")
                           << QStringLiteral("一二三四五六七八九十");
    QTest::newRow("odd byte left") << "" << 0 << QStringLiteral("1一二三四五六七八九十")
                                   << QStringLiteral("1一二三四五六七八九");
    QTest::newRow("full field, typed in the middle") << "12345678901234567890" << 5 << "X"
                                                     << "12345678901234567890";
    QTest::newRow("typed at the front, the rest kept")
        << "123456789012345678" << 0 << QStringLiteral("一二") << QStringLiteral("一123456789012345678");
}

// Text past the column's GBK length is refused where it is typed; what was there stays.
void TestDataWidgets::editKeepsGbkLimit() {
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Seeding goes through the field, so the edit below picks up the prepared text and the dataset
    // is already in Edit state.
    m_ds->edit();
    m_ds->fieldByName("ZipCode")->setValue(before);
    vm::DBEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField("ZipCode");
    edit.setFocus();
    edit.setCursorPosition(cursor);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), kept);
    QCOMPARE(m_ds->fieldByName("ZipCode")->asString(), kept);

    // The same rows are run through a memo bound to the same field, to show it keeps the column's
    // byte limit just like the edit.
    vm::DBMemo memo;
    memo.setDataSource(m_source.get());
    memo.setDataField("ZipCode");
    // The edit has already written its result, so the field is reset to the row's starting text
    // before the memo types.
    m_ds->fieldByName("ZipCode")->setValue(before);
    memo.setFocus();
    QTextCursor at = memo.textCursor();
    at.setPosition(cursor);
    memo.setTextCursor(at);
    typeText(&memo, typed);
    QCOMPARE(memo.toPlainText(), kept);
    QCOMPARE(m_ds->fieldByName("ZipCode")->asString(), kept);
}

// A memo column has no length of its own: the control's limit holds it.
void TestDataWidgets::memoKeepsItsOwnLimit() {
    m_ds->edit();
    m_ds->fieldByName("Remark2")->setValue(QStringLiteral("ab"));
    vm::DBMemo memo;
    // The limit is set before binding. Trace: "ab" is 2 bytes, four hanzi add 8 to make 10, and
    // the fifth would reach 12, so it is dropped.
    memo.setMaxBytes(10);
    memo.setDataSource(m_source.get());
    memo.setDataField("Remark2");
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    typeText(&memo, QStringLiteral("一二三四五"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("ab一二三四"));
    QCOMPARE(m_ds->fieldByName("Remark2")->asString(), QStringLiteral("ab一二三四"));
}

// Sex is an integer column, so letters cannot be stored in it.
void TestDataWidgets::editRefusedValueIsReported() {
    vm::DBEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField("Sex");
    QCOMPARE(edit.text(), QStringLiteral("2"));
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, "abc");
    // Return makes the edit commit. The letters are refused with exactly one Error dialog, and the
    // edit goes back to showing the field's value "2".
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
    QCOMPARE(edit.text(), QStringLiteral("2"));
    edit.selectAll();
    QTest::keyClicks(&edit, "1");
    QTest::keyClick(&edit, Qt::Key_Return);
    // A valid number typed in the same way is then written as an integer.
    QCOMPARE(m_ds->fieldByName("Sex")->asInteger(), 1);
}

void TestDataWidgets::memoCheckBoxAndLabel() {
    vm::DBMemo memo;
    memo.setDataSource(m_source.get());
    memo.setDataField("Remark2");
    vm::DBCheckBox box;
    box.setDataSource(m_source.get());
    box.setDataField("IsDefault");
    vm::DBLabel label;
    label.setDataSource(m_source.get());
    // The label shares the memo's field, so it shows every write the memo makes as soon as it is
    // made.
    label.setDataField("Remark2");
    QCOMPARE(memo.toPlainText(), QStringLiteral("r1"));
    QVERIFY(box.isChecked());
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "+");
    QCOMPARE(m_ds->fieldByName("Remark2")->asString(), QStringLiteral("r1+"));
    QCOMPARE(label.text(), QStringLiteral("r1+"));
    box.click();
    QCOMPARE(m_ds->fieldByName("IsDefault")->asInteger(), 0);
    // cancel drops both pending changes, and both controls go back to the stored values.
    m_ds->cancel();
    QVERIFY(box.isChecked());
    QCOMPARE(memo.toPlainText(), QStringLiteral("r1"));
    m_ds->next();
    QVERIFY(!box.isChecked());
    // The second row's null Remark2 shows as an empty memo, and its IsDefault 0 as an unchecked
    // box.
    QVERIFY(memo.toPlainText().isEmpty());
}

void TestDataWidgets::lookupComboChoosesKey() {
    vm::DBLookupComboBox combo;
    combo.setDataSource(m_source.get());
    combo.setDataField("Sex");
    combo.setListSource(m_sexSource.get());
    combo.setKeyField("SexID");
    combo.setListField("SexName");
    combo.setClearOnEscape(true);
    // Two list items come from the two rows of the Sex table, and the text shown is the list field
    // of the row whose key matches Sex 2.
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("女"));
    combo.setFocus();
    // Emitting activated directly stands in for the user picking the first list item. The field
    // receives that item's key, 1, not its text.
    combo.activated(0);
    QCOMPARE(m_ds->fieldByName("Sex")->asInteger(), 1);
    // With clear-on-escape set, Escape writes null and leaves no current item, so index -1 is
    // expected.
    QTest::keyClick(&combo, Qt::Key_Escape);
    QVERIFY(m_ds->fieldByName("Sex")->isNull());
    QCOMPARE(combo.currentIndex(), -1);
    m_ds->cancel();
    QCOMPARE(combo.currentText(), QStringLiteral("女"));
}

void TestDataWidgets::dateEditKeepsNull() {
    vm::DBDateEdit date;
    date.setDataSource(m_source.get());
    date.setDataField("BirthDay");
    QCOMPARE(date.date(), QDate(1980, 3, 7));
    m_ds->next();
    QVERIFY(date.isNull());
    // A null date shows as blank text (only whitespace may remain), not as a placeholder date.
    QCOMPARE(date.text().trimmed(), QString());
    date.setDate(QDate(1990, 1, 2));
    QCOMPARE(m_ds->fieldByName("BirthDay")->asDate(), QDate(1990, 1, 2));
    date.setFocus();
    // Delete clears the control and writes null to the field, and posting keeps the null.
    QTest::keyClick(&date, Qt::Key_Delete);
    QVERIFY(m_ds->fieldByName("BirthDay")->isNull());
    m_ds->post();
    QVERIFY(date.isNull());
}

void TestDataWidgets::imageShowsBlob() {
    const QByteArray png = picturebytes::encoded(40, 20, Qt::red, "PNG");
    vm::Dataset pic;
    pic.setConnection(m_conn.get());
    // The query matches no rows at first, so the image starts with no picture.
    pic.setSql("Select * from Pic Where ContactManID= 1");
    pic.open();
    vm::DataSource picSource(&pic);
    vm::DBImage view;
    view.resize(100, 100);
    view.setDataSource(&picSource);
    view.setDataField("Picture");
    QVERIFY(view.picture().isNull());
    pic.append();
    pic.fieldByName("ContactManID")->setValue(1);
    pic.fieldByName("Picture")->setValue(png);
    pic.post();
    // The view is 100 by 100, yet picture() reports the 40 by 20 of the stored PNG, so the picture
    // is kept at its encoded size, unscaled. It appears as soon as the appended row is posted.
    QCOMPARE(view.picture().size(), QSize(40, 20));
}

void TestDataWidgets::disabledControlsWaitForEnable() {
    vm::DBEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField("Name");
    // While controls are disabled, moving the row does not refresh the edit, which still shows the
    // first row.
    m_ds->disableControls();
    m_ds->next();
    QCOMPARE(edit.text(), QStringLiteral("张三"));
    // Enabling controls again brings the edit up to the dataset's current row in one step.
    m_ds->enableControls();
    QCOMPARE(edit.text(), QStringLiteral("李四"));
}

// A show-only edit and memo stay read-only, also while the row is being edited elsewhere.
void TestDataWidgets::readOnlyLinkNeverWrites() {
    vm::DBEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField("Name");
    edit.link()->setReadOnly(true);
    vm::DBMemo memo;
    memo.setDataSource(m_source.get());
    memo.setDataField("Remark2");
    memo.link()->setReadOnly(true);
    m_ds->edit();
    // Emitting dataChanged after edit() forces each control to refresh in Edit state, where a
    // writable link would turn the controls editable.
    emit m_source->dataChanged();
    QVERIFY(edit.isReadOnly());
    QVERIFY(memo.isReadOnly());
    edit.setFocus();
    // The keystroke reaches a read-only edit, and the field keeps its name.
    QTest::keyClicks(&edit, "X");
    QCOMPARE(m_ds->fieldByName("Name")->asString(), QStringLiteral("张三"));
    m_ds->cancel();
    QVERIFY(edit.isReadOnly());
}

// One data control of each kind on the second row (李四: no birthday, not default, Sex 1, no city), and what it
// shows as text.
struct BoundControl {
    // Owns the control. The shown lambda reads from the same object through a raw pointer, so it
    // may only be called while widget is alive.
    std::unique_ptr<QWidget> widget;
    // Reads the control's value as text in the same form as the data rows: ISO for dates, 0 or 1
    // for the check box, the key for a lookup.
    std::function<QString()> shown;
    // The bound column's name, used to read the stored value back from the dataset.
    QString field;
};

// The control bound to the field, kept with what it shows.
template <typename Control>
static BoundControl bound(Control* w, vm::DataSource* source, const char* field, std::function<QString()> shown) {
    // Binds first, then hands ownership of the raw new control to the returned struct.
    w->setDataSource(source);
    w->setDataField(field);
    return {std::unique_ptr<QWidget>(w), std::move(shown), QString::fromLatin1(field)};
}

// Maps a kind name to a new control bound to its column. An unknown kind returns an empty
// BoundControl whose widget is null, which showAndEnter's QVERIFY reports.
static BoundControl makeControl(const QString& kind, vm::DataSource* source, vm::DataSource* sexSource) {
    if (kind == "edit") {
        auto* w = new vm::DBEdit;
        return bound(w, source, "Name", [w] { return w->text(); });
    }
    if (kind == "memo") {
        auto* w = new vm::DBMemo;
        return bound(w, source, "Remark2", [w] { return w->toPlainText(); });
    }
    if (kind == "combo" || kind == "list combo") {
        auto* w = new vm::DBComboBox;
        // "combo" builds an editable combo that takes free text, while "list combo" only accepts
        // its two items.
        w->setEditable(kind == "combo");
        w->addItems({QStringLiteral("成都"), QStringLiteral("重庆")});
        return bound(w, source, "CityName", [w] { return w->currentText(); });
    }
    if (kind == "date") {
        auto* w = new vm::DBDateEdit;
        // A null date is shown as an empty string, so a row with no birthday compares equal to an
        // empty expected value.
        return bound(w, source, "BirthDay", [w] { return w->isNull() ? QString() : w->date().toString(Qt::ISODate); });
    }
    if (kind == "check box") {
        auto* w = new vm::DBCheckBox;
        return bound(w, source, "IsDefault", [w] { return QString::number(w->isChecked() ? 1 : 0); });
    }
    if (kind == "lookup") {
        auto* w = new vm::DBLookupComboBox;
        // The list source and fields are set after binding, so the combo is filled from the Sex
        // list after it already knows its field.
        BoundControl c = bound(w, source, "Sex", [w] { return w->currentData().toString(); });
        w->setListSource(sexSource);
        w->setKeyField("SexID");
        w->setListField("SexName");
        return c;
    }
    return {};
}

// Puts input into the control one way: "typed" (keys), "code" (the control's own setter) or "accessible" (the
// accessibility interface's set-text, or its toggle action for a check box).
static void enter(QWidget* w, const QString& way, const QString& input) {
    // Focus comes first, because key clicks and some accessible set-text paths act on the focused
    // control.
    w->setFocus();
    // Each branch casts to a Qt base class, so a data control is matched by the widget it derives
    // from.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (way == "typed") {
            // Typing over a selection replaces the whole value instead of inserting at the cursor.
            edit->selectAll();
            typeText(edit, input);
        } else if (way == "code") {
            edit->setText(input);
        } else {
            setAccessibleText(edit, input);
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        if (way == "typed") {
            memo->selectAll();
            typeText(memo, input);
        } else if (way == "code") {
            memo->setPlainText(input);
        } else {
            setAccessibleText(memo, input);
        }
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
        if (way == "typed") {
            QTest::keyClicks(date, input);
            // Tab makes the date edit commit the typed text and moves focus away.
            QTest::keyClick(date, Qt::Key_Tab);
        } else if (way == "code") {
            date->setDate(QDate::fromString(input, Qt::ISODate));
        } else {
            setAccessibleText(date, input);
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // For a check box the input is used only by "code". Typing Space or the toggle action
        // flips the box, which starts unchecked on the second row, so one toggle gives "1".
        if (way == "typed")
            QTest::keyClick(box, Qt::Key_Space);
        else if (way == "code")
            box->setChecked(input == "1");
        else
            doAccessibleAction(box, QAccessibleActionInterface::toggleAction());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The editable combo is driven through its line edit. A list-only combo takes Down for
        // "typed" and findText for both other ways.
        if (combo->isEditable()) {
            if (way == "typed") {
                combo->lineEdit()->selectAll();
                typeText(combo->lineEdit(), input);
            } else if (way == "code") {
                combo->setEditText(input);
            } else {
                setAccessibleText(combo->lineEdit(), input);
            }
        } else if (way == "typed") {
            // Down moves the list combo from no current item to the first item. For a lookup it
            // moves from the key-1 item to the next, key 2, so the test rows expect those values.
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            combo->setCurrentIndex(combo->findText(input));
        }
    }
}

// The caller's BoundControl receives the control, so it outlives this call and can be read
// afterwards. A QVERIFY failure here returns early without entering input.
void TestDataWidgets::showAndEnter(BoundControl& c, const QString& kind, const QString& way, const QString& input) {
    c = makeControl(kind, m_source.get(), m_sexSource.get());
    QVERIFY(c.widget);
    c.widget->show();
    // The window must be exposed before input, or key events and focus changes may not reach it.
    QVERIFY(QTest::qWaitForWindowExposed(c.widget.get()));
    enter(c.widget.get(), way, input);
}

void TestDataWidgets::controlStoresWhatItShows_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    // Five kinds in three ways give 15 rows. The four rows after the loop cover the list-only and
    // lookup combos, which take input differently.
    for (const char* way : {"typed", "code", "accessible"}) {
        const QByteArray w(way);
        QTest::newRow("edit " + w) << "edit" << way << QStringLiteral("王五") << QStringLiteral("王五");
        QTest::newRow("memo " + w) << "memo" << way << QStringLiteral("老客户\n常联系")
                                   << QStringLiteral("老客户\n常联系");
        QTest::newRow("combo " + w) << "combo" << way << QStringLiteral("绵阳") << QStringLiteral("绵阳");
        QTest::newRow("date " + w) << "date" << way << "1985-06-15"
                                   << "1985-06-15";
        QTest::newRow("check box " + w) << "check box" << way << "1"
                                        << "1";
    }
    // Input is empty because "typed" for a list combo only presses Down, which lands on the first
    // item.
    QTest::newRow("list combo typed") << "list combo"
                                      << "typed" << QString() << QStringLiteral("成都");
    QTest::newRow("list combo code") << "list combo"
                                     << "code" << QStringLiteral("重庆") << QStringLiteral("重庆");
    QTest::newRow("lookup typed") << "lookup"
                                  << "typed" << QString() << "2";
    // The lookup is given its list text and must store the matching key, 2.
    QTest::newRow("lookup code") << "lookup"
                                 << "code" << QStringLiteral("女") << "2";
}

// Whatever puts a value into a data control (typing, code, a screen reader), the row holds what the control shows.
void TestDataWidgets::controlStoresWhatItShows() {
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    // The second row is used so each control starts from nulls or defaults, and edit() is called
    // explicitly rather than relying on auto edit.
    m_ds->next();
    m_ds->edit();
    BoundControl c;
    showAndEnter(c, kind, way, input);
    // showAndEnter's QVERIFY returns only from itself, so the failure is checked here before the
    // empty control is used.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(c.shown(), stored);
    const auto storedValue = [&] {
        const vm::Field* f = m_ds->fieldByName(c.field);
        // Date-time fields are compared by their date part in ISO form, which matches the text the
        // date control's shown lambda returns.
        return f->dataType() == vm::FieldType::DateTime ? f->asDate().toString(Qt::ISODate) : f->asString();
    };
    QCOMPARE(storedValue(), stored);
    m_ds->post();
    // Closing and reopening reads the posted row back from the database, so the check covers what
    // was stored, not just the buffer. next() goes back to the second row.
    m_ds->close();
    m_ds->open();
    m_ds->next();
    QCOMPARE(storedValue(), stored);
    // After the reopen the control must show the stored value again, so the value it showed was
    // the value stored.
    QCOMPARE(c.shown(), stored);
}

void TestDataWidgets::controlWithoutWriteShowsTheField_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    // Only "code" and "accessible" are listed. Expected values are the second row's stored ones:
    // its name, empty memo and city, an unchecked box, and Sex key 1.
    for (const char* way : {"code", "accessible"}) {
        const QByteArray w(way);
        QTest::newRow("edit " + w) << "edit" << way << QStringLiteral("王五") << QStringLiteral("李四");
        QTest::newRow("memo " + w) << "memo" << way << QStringLiteral("备注") << QString();
        QTest::newRow("combo " + w) << "combo" << way << QStringLiteral("绵阳") << QString();
        QTest::newRow("check box " + w) << "check box" << way << "1"
                                        << "0";
    }
    QTest::newRow("lookup code") << "lookup"
                                 << "code" << QStringLiteral("女") << "1";
}

// Where nothing may be written (browsing without automatic edit, as for a user without edit right), text put into
// a control by code or a screen reader is not left on show as if it were stored.
void TestDataWidgets::controlWithoutWriteShowsTheField() {
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    // Without auto edit the controls cannot put the dataset into Edit state, so nothing they
    // receive can be written.
    m_source->setAutoEdit(false);
    m_ds->next();
    BoundControl c;
    showAndEnter(c, kind, way, input);
    if (QTest::currentTestFailed())
        return;
    // The dataset must still be browsing, and the control must show the field's value rather than
    // the input.
    QCOMPARE(m_ds->state(), vm::Dataset::State::Browse);
    QCOMPARE(c.shown(), shown);
}

// A combo whose items come or go after it is bound moves its current item on its own: the row is not touched.
void TestDataWidgets::comboListFilledLaterWritesNothing() {
    m_ds->next();
    // Both a list-only and an editable combo are checked on the second row, whose CityName is
    // null.
    for (bool editable : {false, true}) {
        vm::DBComboBox combo;
        combo.setEditable(editable);
        combo.setDataSource(m_source.get());
        combo.setDataField("CityName");
        combo.addItems({QStringLiteral("成都"), QStringLiteral("重庆")});
        // Adding items after binding must neither select one nor start an edit, so the field stays
        // null.
        QCOMPARE(m_ds->state(), vm::Dataset::State::Browse);
        QVERIFY(m_ds->fieldByName("CityName")->isNull());
        QCOMPARE(combo.currentText(), QString());
        // An explicit index change does write the item's text.
        combo.setCurrentIndex(1);
        QCOMPARE(m_ds->fieldByName("CityName")->asString(), QStringLiteral("重庆"));
        // Clearing the list removes the current item but leaves the field's value unchanged.
        combo.clear();
        QCOMPARE(m_ds->fieldByName("CityName")->asString(), QStringLiteral("重庆"));
        // Cancel returns the row to null and Browse state before the next combo is checked.
        m_ds->cancel();
    }
}

void TestDataWidgets::dateTakesTypedForms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<bool>("noticed");
    // The second row has no date, the first 1980-03-07; both are typed over.
    QTest::newRow("compact") << "19850615" << QDate(1985, 6, 15) << false;
    QTest::newRow("dashes") << "1985-06-15" << QDate(1985, 6, 15) << false;
    QTest::newRow("slashes, short parts") << "1985/6/15" << QDate(1985, 6, 15) << false;
    QTest::newRow("dots") << "2001.12.3" << QDate(2001, 12, 3) << false;
    // The day does not exist in that month, and four digits are too few for a whole date, so both
    // keep the old value and raise a notice.
    QTest::newRow("no such day") << "1985-02-30" << QDate() << true;
    QTest::newRow("not a date") << "8506" << QDate() << true;
}

// A date typed whole in the usual forms is taken; a text that is no date leaves the old value and says so.
void TestDataWidgets::dateTakesTypedForms() {
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(bool, noticed);
    QWidget form;
    auto* date = new vm::DBDateEdit(&form);
    // A second control gives Tab somewhere to go, so leaving the date can be checked by focus.
    auto* next = new QLineEdit(&form);
    next->move(0, 40);
    date->setDataSource(m_source.get());
    date->setDataField("BirthDay");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The first pass types over the first row's birthday and the second over the second row's
    // null. A refused text must leave each one's own value.
    for (const QDate before : {QDate(1980, 3, 7), QDate()}) {
        date->setFocus();
        // Only a filled date needs selecting first, since an empty box has nothing to replace.
        if (!date->isNull())
            date->selectAll();
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        // A refused text keeps the value from before the typing, while an accepted one stores the
        // parsed date.
        const QDate expected = noticed ? before : stored;
        QCOMPARE(m_ds->fieldByName("BirthDay")->asDate(), expected);
        QCOMPARE(date->isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(date->date(), expected);
        QLabel* notice = vm::Notice::shownAt(date);
        QCOMPARE(notice != nullptr, noticed);
        if (notice) {
            QCOMPARE(notice->text(), vm::DBDateEdit::notADateNotice(typed));
            // The notice is hidden so the next pass's Notice::shownAt sees only its own notice.
            notice->hide();
        }
        // Cancel drops the typed value, then next moves on. On the second pass this runs past the
        // last row, so first() below returns to the filled row.
        m_ds->cancel();
        m_ds->next();
    }
    // Clearing the box empties the field.
    m_ds->first();
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Tab);
    QVERIFY(m_ds->fieldByName("BirthDay")->isNull());
    QVERIFY(date->isNull());
}

// Tab and Shift+Tab leave the date, empty or not, for the next and the previous control.
void TestDataWidgets::dateTabMovesOn() {
    QWidget form;
    // The three widgets are created in order, which gives them Qt's default tab order of before,
    // date, after.
    auto* before = new QLineEdit(&form);
    auto* date = new vm::DBDateEdit(&form);
    auto* after = new QLineEdit(&form);
    date->move(0, 30);
    after->move(0, 60);
    date->setDataSource(m_source.get());
    date->setDataField("BirthDay");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int row = 0; row < 2; ++row) {
        // Row 0 has the birthday and row 1 is null, so both Tab directions are checked for a
        // filled and an empty date.
        QCOMPARE(date->isNull(), row == 1);
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY2(after->hasFocus(), row ? "empty" : "filled");
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(before->hasFocus(), row ? "empty" : "filled");
        m_ds->next();
    }
}

// The calendar of an empty date opens at this month; a filled date's at its own.
void TestDataWidgets::dateCalendarOfEmptyDateOpensAtToday() {
    // A fixed clock makes "today" known, so the empty date's calendar page can be compared with an
    // exact year and month.
    vm::Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    vm::DBDateEdit date;
    date.setDataSource(m_source.get());
    date.setDataField("BirthDay");
    date.show();
    QVERIFY(QTest::qWaitForWindowExposed(&date));
    const auto openedAt = [&] {
        date.setFocus();
        // The click is 6 pixels inside the right edge, on the drop-down part of the date edit, and
        // it opens the calendar popup.
        QTest::mouseClick(&date, Qt::LeftButton, {}, QPoint(date.width() - 6, date.height() / 2));
        QCalendarWidget* calendar = date.calendarWidget();
        const QPair<int, int> page(calendar->yearShown(), calendar->monthShown());
        const bool shown = calendar->isVisible();
        shoot(calendar->window(), QStringLiteral("date-calendar-%1").arg(date.isNull() ? "empty" : "filled"));
        calendar->window()->hide();
        // A calendar that did not open yields an empty pair, so the comparison fails instead of
        // reading the page of a hidden calendar.
        return shown ? page : QPair<int, int>();
    };
    // The filled first row opens at its own month, and the empty second row at the fixed clock's
    // month, without the click writing a date.
    QCOMPARE(openedAt(), QPair(1980, 3));
    m_ds->next();
    QCOMPARE(openedAt(), QPair(2026, 12));
    QVERIFY(date.isNull());
    QVERIFY(m_ds->fieldByName("BirthDay")->isNull());
    vm::Clock::reset();
}

void TestDataWidgets::cutTextIsNoticed_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("way");
    for (const char* control : {"edit", "memo"}) {
        for (const char* way : {"pasted", "code"})
            QTest::newRow(QByteArray(control) + " " + way) << control << way;
    }
}

// Text longer than the field is cut to its length, and the user is told so at the control.
void TestDataWidgets::cutTextIsNoticed() {
    QFETCH(QString, control);
    QFETCH(QString, way);
    // 600 copies of one hanzi overflow the field. 250 copies make 500 GBK bytes, the field's
    // length, which is also the number the notice states.
    const QString text = QString(600, QChar(0x4E00));
    const QString kept = QString(250, QChar(0x4E00));
    QWidget* w = nullptr;
    std::function<QString()> shown;
    // Both controls are built on the stack, but only the one named by the row is bound and shown.
    // The shown lambdas capture by reference and are used within this scope.
    vm::DBEdit edit;
    vm::DBMemo memo;
    if (control == "edit") {
        edit.setDataSource(m_source.get());
        edit.setDataField("Remark2");
        w = &edit;
        shown = [&] { return edit.text(); };
    } else {
        memo.setDataSource(m_source.get());
        memo.setDataField("Remark2");
        w = &memo;
        shown = [&] { return memo.toPlainText(); };
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // No notice may exist before the oversized text goes in, so the one found later comes from the
    // cut.
    QVERIFY(!vm::Notice::shownAt(w));
    w->setFocus();
    if (way == "code") {
        if (control == "edit")
            edit.setText(text);
        else
            memo.setPlainText(text);
    } else {
        QApplication::clipboard()->setText(text);
        // Select-all before pasting replaces the whole content, so the result holds only the cut
        // paste.
        QTest::keySequence(w, QKeySequence::SelectAll);
        QTest::keySequence(w, QKeySequence::Paste);
    }
    QCOMPARE(shown(), kept);
    QCOMPARE(m_ds->fieldByName("Remark2")->asString(), kept);
    QLabel* notice = vm::Notice::shownAt(w);
    QVERIFY(notice);
    QCOMPARE(notice->text(), vm::cutNotice(500));
    // Text within the length is taken without a word.
    notice->hide();
    if (control == "edit")
        edit.setText(QStringLiteral("短"));
    else
        memo.setPlainText(QStringLiteral("短"));
    // A single two-byte character fits, so it is stored as is and no notice is shown.
    QCOMPARE(m_ds->fieldByName("Remark2")->asString(), QStringLiteral("短"));
    QVERIFY(!vm::Notice::shownAt(w));
}

QTEST_MAIN(TestDataWidgets)
#include "TestDataWidgets.moc"
