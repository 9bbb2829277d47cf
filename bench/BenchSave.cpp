// Saving one contact through the real main window, its list of 100,000 contacts shown and painted: 修改 opens the
// contact dialog on the list's current contact, a field is set there and 确定 saves it; timed from the click on 确定
// until the list is painted again. Once for a field the list does not sort by (手机), once for 姓名, which sends the
// contact from one end of the list to the other. Ours is the list sorted by 姓名 (a click on the caption), the
// reference the same save in the list unsorted, where nothing has to find its place.
// Run by hand: build/bench/BenchSave [rounds]   (3 rounds when not given; one round before them warms up)
#include "bench/BenchSupport.h"
#include "bench/ClientFolder.h"
#include "bench/MainWindow.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/ModalWatch.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <functional>

namespace {

constexpr int Contacts = 100000;
// Saves of one kind a round, in the sorted list and in the unsorted one each.
constexpr int Saves = 5;

// 修改 on the current contact, the field set in the dialog, 确定 clicked: the time from the click until the list is
// painted again.
double save(bench::MainWindow& w, const QString& field, const QString& value) {
    double ms = -1;
    vm::test::onModal<client::TFm_ContactEdit>([&](client::TFm_ContactEdit* dialog) {
        dialog->ADOQ_Contact->fieldByName(field)->setValue(value);
        ms = w.timed([&] { dialog->BtnOk->click(); }, QStringLiteral("the saved contact"));
    });
    w.main->Commands().action(QStringLiteral("TB_Edit"))->trigger();
    QApplication::processEvents();
    if (ms < 0)
        bench::fail(QStringLiteral("the contact dialog was not shown"));
    const vm::Dataset* list = w.main->ADOQ_Contact;
    if (list->state() != vm::Dataset::State::Browse || list->fieldByName(field)->asString() != value)
        bench::fail(QStringLiteral("%1 was not saved").arg(field));
    if (w.main->dxDBGrid1->currentSourceRow() != list->currentRow())
        bench::fail(QStringLiteral("the grid's current row is not the saved contact"));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = bench::roundsAndSizes(app.arguments().mid(1), {}).rounds;
    bench::Database db(Contacts);
    // One list of all of them: the first group of the tree holds every contact.
    db.exec(QStringLiteral("Update ContactManInfo Set GroupID = (Select GroupID From ContactGroup Where "
                           "ParentGroupID = 0 Order By SortNum Limit 1)"));
    bench::useClientFolder(db.appPath());
    {
        // The tables the client adds when it first connects.
        const bench::ClientData prepared(db.connectionString());
    }
    bench::Table table(QStringLiteral("BenchSave"));
    bench::MainWindow w(db.path(), false, Contacts);

    struct Kind {
        QString what;
        QString field;
        // The value of the n-th save.
        std::function<QString(int)> value;
    };
    const QList<Kind> kinds{
        {QStringLiteral("手机 (not sorted on)"), QStringLiteral("MobilePhone"),
         [](int n) { return QStringLiteral("1390000%1").arg(n, 4, 10, QLatin1Char('0')); }},
        // 阿 sorts first, 做 near the end: each save moves the contact across the whole list.
        {QStringLiteral("姓名, to the other end of the list"), QStringLiteral("Name"),
         [](int n) { return (n % 2 ? QStringLiteral("阿保存") : QStringLiteral("做保存")) + QString::number(n); }},
    };
    int n = 0;
    for (const Kind& kind : kinds) {
        const bench::Measured m = bench::measure(rounds, [&] {
            bench::Pair p;
            for (int i = 0; i < Saves; ++i) {
                w.sortByName(false);
                QApplication::processEvents();
                p.reference += save(w, kind.field, kind.value(++n));
                w.sortByName(true);
                QApplication::processEvents();
                p.ours += save(w, kind.field, kind.value(++n));
            }
            p.ours /= Saves;
            p.reference /= Saves;
            return p;
        });
        table.row(
            QStringLiteral("save of %1 through the contact dialog, list sorted by 姓名 (reference: the same save, "
                           "list unsorted)")
                .arg(kind.what),
            QStringLiteral("%1 contacts").arg(Contacts), m, QStringLiteral("ms"),
            QStringLiteral("per save, %1 saves a round").arg(Saves));
    }
    client::DM_Main = nullptr;
    return 0;
}
