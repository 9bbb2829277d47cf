/*
 * Builds a small address list report in Fixture, opens it in a DesignerWindow and drives the
 * window with simulated mouse clicks, key presses, widget edits and menu actions, then checks that
 * the report model changed as expected. Dialogs run in scripted mode: file dialogs take paths
 * queued with pushFile and messages are recorded for the tests to read, cleared before each test.
 * Canvas moves in pixels are checked with near, since 38 pixels come to about 10000 units. Preview
 * tests poll with QTRY because the viewer lays out pages while the event loop runs, and shoot
 * saves named screenshots along the way.
 */
#include "platform/data/DataSource.h"
#include "platform/data/MemData.h"
#include "platform/report/Components.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/report/Template.h"
#include "platform/report/designer/DesignCanvas.h"
#include "platform/report/designer/Designer.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/PageSetupDialog.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace vm::report;

namespace {

// A list over two fields: a title label in the header, the name and phone in the detail.
struct Fixture {
    vm::MemData table;
    // Members are built in declaration order and destroyed in reverse, so the table exists before
    // source points at it and the report outlives the window showing it.
    vm::DataSource source{&table};
    DBPipeline pipeline{QStringLiteral("ppDBPipeline1")};
    Report report;
    Label* title = nullptr;
    Label* caption = nullptr;
    DBText* name = nullptr;
    DesignerWindow window;

    Fixture() {
        // Fields are added before open; the header labels get fixed bounds with AutoSize off so
        // click points stay where the test expects.
        table.addField(QStringLiteral("Name"), vm::FieldType::Text, 50);
        table.addField(QStringLiteral("Phone"), vm::FieldType::Text, 50);
        table.open();
        pipeline.setDataSource(&source);
        report.setDataPipeline(&pipeline);
        Band* header = report.addBand(BandKind::Header, 20000);
        title = header->add<Label>();
        title->setName(QStringLiteral("ppLabel1"));
        title->setAutoSize(false);
        title->setCaption(QStringLiteral("通讯录"));
        title->setBounds(10000, 2000, 30000, 6000);
        caption = header->add<Label>();
        caption->setAutoSize(false);
        caption->setCaption(QStringLiteral("姓名"));
        caption->setBounds(60000, 12000, 20000, 5000);
        Band* detail = report.addBand(BandKind::Detail, 6000);
        name = detail->add<DBText>();
        name->setAutoSize(false);
        name->setDataField(QStringLiteral("Name"));
        name->setBounds(10000, 500, 30000, 5000);
        report.addBand(BandKind::Footer, 8000);
        // The report is handed to the window only after all three bands are built.
        window.setReport(&report);
        window.resize(1000, 700);
        window.show();
    }
    DesignCanvas* canvas() const { return window.Canvas; }
    // Pixel centre of a component on the canvas, used as the click point.
    QPoint centre(const Component* c) const { return canvas()->componentRect(c).center(); }
};

// Lengths compared within a pixel of the canvas at 100 %.
bool near(int units, int expected) {
    // 300 units is 0.3 mm.
    return std::abs(units - expected) <= 300;
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode keeps QStandardPaths away from the user's real folders; scripted dialogs keep
        // any dialog from blocking the run.
        QStandardPaths::setTestModeEnabled(true);
        vm::Dialogs::setScripted(true);
    }
    void init() { vm::Dialogs::clearShown(); }

    void clickShiftClickAndRubberBandSelect() {
        Fixture f;
        DesignCanvas* c = f.canvas();
        QTest::mouseClick(c, Qt::LeftButton, {}, f.centre(f.title));
        QCOMPARE(c->selection(), QList<Component*>{f.title});
        // Shift-click toggles: it adds the caption, then removes the title again.
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, f.centre(f.caption));
        QCOMPARE(c->selection().size(), 2);
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, f.centre(f.title));
        QCOMPARE(c->selection(), QList<Component*>{f.caption});
        // A click on the empty page clears; a rubber band over both selects both.
        const QRect header = c->bandRect(BandKind::Header);
        // A point just inside the header's lower right corner is empty page, away from both
        // labels.
        QTest::mouseClick(c, Qt::LeftButton, {}, header.bottomRight() - QPoint(5, 5));
        QVERIFY(c->selection().isEmpty());
        // The rubber band spans the whole header, so it covers both labels.
        QTest::mousePress(c, Qt::LeftButton, {}, header.topLeft() + QPoint(2, 2));
        QTest::mouseMove(c, header.bottomRight() - QPoint(2, 2));
        QTest::mouseRelease(c, Qt::LeftButton, {}, header.bottomRight() - QPoint(2, 2));
        QCOMPARE(c->selection().size(), 2);
    }

    void dragMovesHandleResizesEdgeSetsBandHeight() {
        Fixture f;
        DesignCanvas* c = f.canvas();
        // A drag of 38 by 19 pixels is about 10 by 5 mm, taking left from 10000 to 20000 and top
        // from 2000 to 7000; the unchanged width shows it moved rather than resized.
        const QPoint start = f.centre(f.title);
        QTest::mousePress(c, Qt::LeftButton, {}, start);
        QTest::mouseMove(c, start + QPoint(20, 10));
        QTest::mouseMove(c, start + QPoint(38, 19));
        QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(38, 19));
        QVERIFY2(near(f.title->left(), 20000), qPrintable(QString::number(f.title->left())));
        QVERIFY(near(f.title->top(), 7000));
        QCOMPARE(f.title->width(), 30000);

        // The lower right handle of the one selected component.
        const QRect r = c->componentRect(f.title);
        // Pressing exactly on the corner of the only selected component grabs its resize handle;
        // 19 pixels add about 5000 to the width while left stays put.
        QTest::mousePress(c, Qt::LeftButton, {}, r.bottomRight());
        QTest::mouseMove(c, r.bottomRight() + QPoint(19, 0));
        QTest::mouseRelease(c, Qt::LeftButton, {}, r.bottomRight() + QPoint(19, 0));
        QVERIFY2(near(f.title->width(), 35000), qPrintable(QString::number(f.title->width())));
        QVERIFY(near(f.title->left(), 20000));

        const QRect detail = c->bandRect(BandKind::Detail);
        // Half a bar below the detail band's rectangle is its divider bar; dragging it 38 pixels
        // takes the height from 6000 to about 16000.
        const QPoint edge(detail.center().x(), detail.bottom() + DesignCanvas::BarHeight / 2);
        QTest::mousePress(c, Qt::LeftButton, {}, edge);
        QTest::mouseMove(c, edge + QPoint(0, 38));
        QTest::mouseRelease(c, Qt::LeftButton, {}, edge + QPoint(0, 38));
        QVERIFY2(near(f.report.band(BandKind::Detail)->height(), 16000),
                 qPrintable(QString::number(f.report.band(BandKind::Detail)->height())));
    }

    void keysMoveResizeDeleteCopyPaste() {
        Fixture f;
        DesignCanvas* c = f.canvas();
        // shrinkToFit is set so the paste can be seen to copy more than the data field.
        f.name->setShrinkToFit(true);
        c->select({f.name});
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down);
        // An arrow key moves by one canvas pixel converted with toUnits; Shift with an arrow grows
        // the width by the same amount.
        QCOMPARE(f.name->left(), 10000 + c->toUnits(1));
        QCOMPARE(f.name->top(), 500 + c->toUnits(1));
        QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(f.name->width(), 30000 + c->toUnits(1));
        QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
        Band* detail = f.report.band(BandKind::Detail);
        QCOMPARE(detail->componentCount(), 2);
        auto* copy = static_cast<DBText*>(detail->component(1));
        QCOMPARE(copy->dataField(), QStringLiteral("Name"));
        QVERIFY(copy->shrinkToFit());
        // The pasted copy lands 2000 to the right of the original and becomes the only selection.
        QCOMPARE(copy->left(), f.name->left() + 2000);
        QCOMPARE(c->selection(), QList<Component*>{copy});
        QTest::keyClick(c, Qt::Key_Delete);
        QCOMPARE(detail->componentCount(), 1);
        QVERIFY(c->selection().isEmpty());
        // Ctrl+A selects across all bands: title, caption and name.
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(c->selection().size(), 3);
    }

    void paletteAddsEachKind_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("kind");
        QTest::newRow("label") << "ToolLabel" << int(ComponentKind::Label);
        QTest::newRow("data text") << "ToolDBText" << int(ComponentKind::DBText);
        QTest::newRow("memo") << "ToolMemo" << int(ComponentKind::Memo);
        QTest::newRow("variable") << "ToolVariable" << int(ComponentKind::SystemVariable);
        QTest::newRow("line") << "ToolLine" << int(ComponentKind::Line);
        QTest::newRow("shape") << "ToolShape" << int(ComponentKind::Shape);
        QTest::newRow("image") << "ToolImage" << int(ComponentKind::Image);
    }
    void paletteAddsEachKind() {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        Fixture f;
        // Palette tools are found by object name and kinds compared as int.
        f.window.findChild<QAction*>(tool)->trigger();
        const QRect footer = f.canvas()->bandRect(BandKind::Footer);
        // Clicking 38 pixels in from the footer's left edge places the new component at about
        // 10000.
        QTest::mouseClick(f.canvas(), Qt::LeftButton, {}, footer.topLeft() + QPoint(38, 4));
        Band* band = f.report.band(BandKind::Footer);
        QCOMPARE(band->componentCount(), 1);
        QCOMPARE(int(band->component(0)->kind()), kind);
        QVERIFY(near(band->component(0)->left(), 10000));
        // The new component gets a name starting "pp", the panel shows it, and the tool goes back
        // to Select after one placement.
        QVERIFY(band->component(0)->name().startsWith(QStringLiteral("pp")));
        QCOMPARE(f.window.PropName->text(), band->component(0)->name());
        QCOMPARE(f.canvas()->tool(), DesignTool::Select);
        QVERIFY(f.window.findChild<QAction*>(QStringLiteral("ToolSelect"))->isChecked());
    }

    void propertyPanelEditsTheSelected() {
        Fixture f;
        f.canvas()->select({f.name});
        DesignerWindow& w = f.window;
        QStringList fields;
        for (int i = 0; i < w.PropField->count(); ++i)
            fields << w.PropField->itemText(i);
        // The field list starts with an empty entry and then the table's fields in order, so index
        // 2 is Phone.
        QCOMPARE(fields, (QStringList{QString(), QStringLiteral("Name"), QStringLiteral("Phone")}));
        w.PropField->setCurrentIndex(2);
        QCOMPARE(f.name->dataField(), QStringLiteral("Phone"));
        // The panel works in millimetres and the model in thousandths: 42.5 becomes 42500.
        w.PropWidth->setValue(42.5);
        QCOMPARE(f.name->width(), 42500);
        w.PropWordWrap->setChecked(true);
        w.PropCharWrap->setChecked(true);
        w.PropShrinkToFit->setChecked(true);
        w.PropAlignment->setCurrentIndex(2);
        w.PropFontSize->setValue(12);
        w.PropBold->setChecked(true);
        QVERIFY(f.name->wordWrap());
        QVERIFY(f.name->charWrap());
        QVERIFY(f.name->shrinkToFit());
        // Alignment index 2 maps to Centered.
        QCOMPARE(f.name->textAlignment(), TextAlignment::Centered);
        QCOMPARE(f.name->font().pointSize(), 12);
        // Changing size and bold keeps the font family the component already had.
        QCOMPARE(f.name->font().family(), QStringLiteral("宋体"));
        QVERIFY(f.name->font().bold());
        // A label's text; the panel follows a move made on the page.
        f.canvas()->select({f.title});
        QCOMPARE(w.PropText->toPlainText(), QStringLiteral("通讯录"));
        w.PropText->setPlainText(QStringLiteral("我的通讯录"));
        QCOMPARE(f.title->caption(), QStringLiteral("我的通讯录"));
        f.canvas()->moveSelection(1000, 0);
        // Moving the title 1000 units from 10000 updates the panel's left to 11.0 mm.
        QCOMPARE(w.PropLeft->value(), 11.0);
    }

    void popupTogglesTextProperties() {
        Fixture f;
        f.canvas()->select({f.title});
        QStringList captions;
        // Only checkable actions are collected, in menu order.
        for (QAction* a : f.canvas()->popupMenu()->actions()) {
            if (a->isCheckable())
                captions << a->text();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("自动大小"), QStringLiteral("在延伸部份重印(&R)"),
                                        QStringLiteral("随父元件移动(&H)"), QStringLiteral("透明(&T)"),
                                        QStringLiteral("断字(&W)")}));
        QAction* transparent = nullptr;
        // The action is found by object name rather than by its caption.
        for (QAction* a : f.canvas()->popupMenu()->actions()) {
            if (a->objectName() == QLatin1String("Transparent"))
                transparent = a;
        }
        QVERIFY(transparent);
        transparent->trigger();
        QVERIFY(f.title->transparent());
        // Triggering the action sets the model and the panel's checkbox alike.
        QVERIFY(f.window.PropTransparent->isChecked());
    }

    void pageSetupWritesTheReport() {
        Fixture f;
        PageSetupDialog dialog(f.report, &f.window);
        // Paper index 3 is 215.9 mm wide; apply writes the dialog's values into the report, and
        // landscape sets the orientation while width and height keep the values 215900 and 279401.
        dialog.Paper->setCurrentIndex(3);
        QCOMPARE(dialog.PaperWidth->value(), 215.9);
        dialog.Landscape->setChecked(true);
        dialog.MarginLeft->setValue(12.5);
        dialog.Columns->setValue(4);
        dialog.ColumnWidth->setValue(49.344);
        dialog.apply();
        QCOMPARE(f.report.paperName(), QStringLiteral("信纸"));
        QCOMPARE(f.report.paperWidth(), 215900);
        QCOMPARE(f.report.paperHeight(), 279401);
        QCOMPARE(f.report.orientation(), Orientation::Landscape);
        QCOMPARE(f.report.marginLeft(), 12500);
        QCOMPARE(f.report.columns(), 4);
        QCOMPARE(f.report.columnWidth(), 49344);
        shoot(&dialog, QStringLiteral("designer-page-setup"));
    }

    void bandsOnAndOff() {
        Fixture f;
        // The fixture has no title band, so the action starts unchecked and triggering it adds
        // one.
        QAction* title = f.window.bandAction(BandKind::Title);
        QVERIFY(!title->isChecked());
        title->trigger();
        QVERIFY(f.report.band(BandKind::Title));
        QVERIFY(title->isChecked());
        f.canvas()->select({f.name});
        // Turning Detail off deletes the band and clears a selection that was inside it.
        f.window.bandAction(BandKind::Detail)->trigger();
        QVERIFY(!f.report.band(BandKind::Detail));
        QVERIFY(f.canvas()->selection().isEmpty());
    }

    void fileCommands() {
        Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.rtm"));
        // The snapshot is taken first; saveTemplateAs must write exactly these bytes to the queued
        // path.
        const QByteArray saved = ReportTemplate::save(f.report);
        vm::Dialogs::pushFile(path);
        QVERIFY(f.window.saveTemplateAs());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        // newReport empties the header, and opening the saved file restores the same bytes.
        f.window.newReport();
        QCOMPARE(f.report.band(BandKind::Header)->componentCount(), 0);
        vm::Dialogs::pushFile(path);
        f.window.openTemplate();
        QCOMPARE(ReportTemplate::save(f.report), saved);
        // A file that is no template leaves the report and says why.
        const QString other = dir.filePath(QStringLiteral("other.rtm"));
        QFile bad(other);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // These bytes are not accepted as a template, so one message is shown and the report keeps
        // its state.
        bad.write("TPF0 not ours");
        bad.close();
        vm::Dialogs::pushFile(other);
        f.window.openTemplate();
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().constFirst().text, QStringLiteral("无法读取报表模板：不是本系统的报表模板。"));
        QCOMPARE(ReportTemplate::save(f.report), saved);
        // With a custom save the command only calls it.
        int calls = 0;
        // With customSave set, saveTemplate calls it once and still returns true.
        f.window.customSave = [&] { ++calls; };
        QVERIFY(f.window.saveTemplate());
        QCOMPARE(calls, 1);
    }

    void designerShowsModallyAndAsksBeforeClosing() {
        Fixture f;
        f.window.hide();
        Designer designer;
        designer.setReport(&f.report);
        designer.setCaption(QStringLiteral("通讯录列表报表设计"));
        designer.setTabsVisible(false);
        int asked = 0;
        // The close query refuses its first call, when asked becomes 1, and allows the second.
        designer.onCloseQuery = [&] { return ++asked > 1; };
        QStringList menus;
        for (QAction* a : designer.menu()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("报表(&R)"),
                                     QStringLiteral("说明(&H)")}));
        bool modal = false, tabBar = true, stillOpen = false;
        QString className;
        // showModal runs its own loop until the window closes, so the checks run from a timer
        // inside it; the first close is refused and the window stays visible, the second closes it
        // and lets showModal return.
        QTimer::singleShot(100, [&] {
            DesignerWindow* w = designer.window();
            modal = QApplication::activeModalWidget() == w;
            tabBar = w->Tabs->tabBar()->isVisible();
            className = w->property("className").toString();
            QTest::mouseClick(w->Canvas, Qt::LeftButton, {}, w->Canvas->componentRect(f.title).center());
            shoot(w, QStringLiteral("designer-list"));
            w->close();
            stillOpen = w->isVisible();
            w->close();
        });
        designer.showModal();
        QVERIFY(modal);
        QVERIFY(!tabBar);
        QCOMPARE(className, QStringLiteral("TppDesignerWindow"));
        QCOMPARE(designer.caption(), QStringLiteral("通讯录列表报表设计"));
        QVERIFY(stillOpen);
        QCOMPARE(asked, 2);
    }

    // The file menu's preview goes to the screen device: with the seam set it also writes the pages.
    void printPreviewPrintsTheReport() {
        Fixture f;
        QTemporaryDir dir;
        // The variable is set only around the call so later tests write no PDFs.
        qputenv("VM_REPORT_PDF", dir.path().toUtf8());
        f.window.printPreview();
        qunsetenv("VM_REPORT_PDF");
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("preview-1.pdf"))));
        QCOMPARE(f.report.deviceType(), DeviceType::Screen);
    }

    void previewTabShowsThePages() {
        Fixture f;
        // Two posted rows give the preview data; QTRY waits while the viewer lays out its one
        // page.
        for (const char* n : {"张三", "李四"}) {
            f.table.append();
            f.table.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(n));
            f.table.post();
        }
        f.window.Tabs->setCurrentIndex(1);
        QTRY_COMPARE(f.window.Viewer->pageCount(), 1);
        shoot(&f.window, QStringLiteral("designer-preview"));
        f.window.Tabs->setCurrentIndex(0);
        // With every band removed the design tab shows an empty report.
        f.report.removeBand(BandKind::Footer);
        f.report.removeBand(BandKind::Header);
        f.report.removeBand(BandKind::Detail);
        shoot(&f.window, QStringLiteral("designer-empty"));
    }

    // Back on the design tab before the preview has laid out every page, the report is edited as before.
    void designTabWhileThePreviewIsLaidOut() {
        Fixture f;
        // 300 rows make the layout run over many pages, leaving time to switch tabs partway.
        for (int i = 1; i <= 300; ++i) {
            f.table.append();
            f.table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("张三%1").arg(i));
            f.table.post();
        }
        // Switches back to the design tab as soon as the viewer reports generating page 2.
        const QMetaObject::Connection midLayout = QObject::connect(f.window.Viewer, &ReportViewer::statusChanged, [&f] {
            if (f.window.Viewer->statusText() == QStringLiteral("正在生成第 2 页"))
                f.window.Tabs->setCurrentIndex(0);
        });
        f.window.Tabs->setCurrentIndex(1);
        QTRY_VERIFY(f.window.Tabs->currentIndex() == 0 && !f.window.Viewer->busy());
        // Disconnecting keeps the second preview run from switching tabs again.
        QObject::disconnect(midLayout);
        // Leaving the preview mid-layout must end printing, or setCharWrap would be ignored.
        QVERIFY(!f.report.isPrinting());
        f.title->setCharWrap(true);
        QVERIFY(f.title->charWrap());
        f.title->setAutoSize(true);
        const int before = f.title->width();
        // With AutoSize on, the longer caption widens the title.
        f.title->setCaption(QStringLiteral("单位通讯录（全部联系人）"));
        QVERIFY2(f.title->width() > before, qPrintable(QString::number(f.title->width())));
        // The preview then shows the report as edited.
        f.window.Tabs->setCurrentIndex(1);
        // The preview is laid out again from the edited report and runs to more than one page.
        QTRY_VERIFY(!f.window.Viewer->busy() && f.window.Viewer->pageCount() > 1);
        shoot(&f.window, QStringLiteral("designer-preview-after-edit"));
    }
};

QTEST_MAIN(TestDesigner)
#include "TestDesigner.moc"
