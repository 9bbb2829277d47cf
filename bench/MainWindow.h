#pragma once

#include "bench/BenchSupport.h"
#include "bench/ClientFolder.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "shared/TdxDBGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <utility>

namespace bench {

// The client's main window on a database as a user finds it: shown at a real size, the rights applied, the first
// group listed (it must list `listed` contacts), sorted by 姓名 as a click on the caption does when asked, painted.
class MainWindow {
public:
    MainWindow(const QString& database, bool sorted, int listed) {
        data = std::make_unique<ClientData>(QStringLiteral("Provider=SQLite;Data Source=") + database, false);
        main = new client::TFm_Main(client::AppPath);
        main->resize(1280, 900);
        main->AttachDatasets(data->dm.ADOC_NSM);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            fail(QStringLiteral("the main window was not shown"));
        // The sample has birthdays and a diary entry for today: the reminder's modal window would wait for an answer.
        main->Tim_Alert->stop();
        main->ApplyUserRights();
        main->TVGroup->setCurrentItem(main->TVGroup->topLevelItem(0));
        if (sorted)
            sortByName(true);
        QApplication::processEvents();
        if (main->ADOQ_Contact->recordCount() != listed)
            fail(QStringLiteral("the first group lists %1 contacts").arg(main->ADOQ_Contact->recordCount()));
        requirePainted(main->dxDBGrid1, QStringLiteral("the group"));
        // Under a screen reader every selection is told to it as well.
        static bool told = false;
        if (!std::exchange(told, true))
            QTextStream(stderr) << "main window: accessibility " << (QAccessible::isActive() ? "on" : "off")
                                << ", platform " << QGuiApplication::platformName() << "\n";
    }
    ~MainWindow() { delete main; }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The list sorted by 姓名, as a click on the caption does, or unsorted.
    void sortByName(bool sorted) {
        main->dxDBGrid1->sortBy(main->dxDBGrid1->column(QStringLiteral("Name")),
                                sorted ? vm::GridColumn::Sort::Up : vm::GridColumn::Sort::None);
    }

    int groupId() const { return client::NodeGroupID(main->TVGroup->currentItem()); }
    QStringList selectedIds() const {
        QStringList ids;
        for (const QVariant& key : main->dxDBGrid1->selectedKeys())
            ids << key.toString();
        return ids;
    }
    // The command, then the window brought up to date and painted.
    double timed(const std::function<void()>& command, const QString& what) {
        return msOf([&] {
            command();
            QApplication::processEvents();
            requirePainted(main->dxDBGrid1, what);
        });
    }

    std::unique_ptr<ClientData> data;
    client::TFm_Main* main = nullptr;
};

} // namespace bench
