#include "client/reports/rbPrvDlg.h"

#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "tests/platform/report/SampleReport.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using client::TrbPrintPreview;
using vm::report::ReportViewer;

namespace {

// The toolbar's items left to right: a button's name, "-" for a separator; hidden ones in brackets.
QStringList toolbarItems(QToolBar* bar) {
    QStringList items;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        QString item = a->isSeparator() ? QStringLiteral("-") : (w ? w->objectName() : QString());
        items << (a->isVisible() ? item : QLatin1Char('[') + item + QLatin1Char(']'));
    }
    return items;
}

QStringList downButtons(TrbPrintPreview& w) {
    QStringList down;
    for (QToolButton* b : {w.ToolButton7, w.ToolButton8, w.ToolButton1}) {
        if (b->isChecked())
            down << b->text();
    }
    return down;
}

} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
    void layout();
    void maximisedAtEveryShow();
    void zoomButtonsShowTheirSettingDown();
    void toolbarWaitsWhileBusy();
    void pagingButtons();
    void closeWaitsUntilPrinted();
    void printsToThePrinter();
    void reportPrintOpensItModally();
};

void TestPrintPreview::initTestCase() {
    vm::setUpChineseUi();
    vm::Dialogs::setScripted(true);
}

void TestPrintPreview::buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("print") << "ToolButton6"
                           << "打 印"
                           << "打印报表";
    QTest::newRow("whole page") << "ToolButton7"
                                << "全 页"
                                << "整页预览报表";
    QTest::newRow("page width") << "ToolButton8"
                                << "全 窗"
                                << "按窗口大小预览报表";
    QTest::newRow("100%") << "ToolButton1"
                          << "100%"
                          << "按100%比例预览报表";
    QTest::newRow("first") << "ToolButton3"
                           << "首 页"
                           << "第一页";
    QTest::newRow("previous") << "ToolButton2"
                              << "前 页"
                              << "前一页";
    QTest::newRow("next") << "ToolButton10"
                          << "后 页"
                          << "下一页";
    QTest::newRow("last") << "ToolButton11"
                          << "末 页"
                          << "最后一页";
    QTest::newRow("template") << "ToolButton12"
                              << "模板编辑"
                              << "";
    QTest::newRow("close") << "ToolButton5"
                           << " 关 闭 "
                           << "";
}

void TestPrintPreview::buttons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TrbPrintPreview w;
    auto* button = w.findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->width(), 55);
}

void TestPrintPreview::layout() {
    TrbPrintPreview w;
    QCOMPARE(w.windowTitle(), QStringLiteral("报表预览"));
    QCOMPARE(w.font().pixelSize(), 12);
    QCOMPARE(toolbarItems(w.ToolBar1),
             (QStringList{"ToolButton6", "ToolButton7", "ToolButton8", "ToolButton1", "-", "ToolButton3", "ToolButton2",
                          "ToolButton10", "ToolButton11", "-", "[ToolButton12]", "[-]", "ToolButton5"}));
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::WholePage);
    QCOMPARE(downButtons(w), QStringList{"全 页"});
    QCOMPARE(w.ViewerControl(), w.ppViewer1);
    w.show();
    QVERIFY(!w.ToolButton12->isVisible());
    QVERIFY(w.StatusBar->isVisible());
    QVERIFY(w.StatusBar->geometry().bottom() == w.rect().bottom());
}

void TestPrintPreview::maximisedAtEveryShow() {
    TrbPrintPreview w;
    w.show();
    QVERIFY(w.isMaximized());
    w.showNormal();
    QVERIFY(!w.isMaximized());
    w.hide();
    w.show();
    QVERIFY(w.isMaximized());
}

void TestPrintPreview::zoomButtonsShowTheirSettingDown() {
    SampleReport s(30);
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    shoot(&w, QStringLiteral("rbPrvDlg-whole-page"));
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"100%"});
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::Percent100);
    shoot(&w, QStringLiteral("rbPrvDlg-100"));
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
    shoot(&w, QStringLiteral("rbPrvDlg-page-width"));
    // A click on the button already down leaves it down.
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    QTest::mouseClick(w.ToolButton7, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 页"});
}

void TestPrintPreview::toolbarWaitsWhileBusy() {
    SampleReport s(30);
    TrbPrintPreview w;
    w.ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    w.show();
    w.AttachReportToViewer(&s.report);
    QVERIFY(w.ppViewer1->busy());
    QVERIFY(!w.ToolBar1->isEnabled());
    QVERIFY(!w.ToolButton7->isEnabled());
    QVERIFY(!w.ToolButton8->isEnabled());
    QCOMPARE(w.ppViewer1->pageArea()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(w.StatusBar->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(w.ToolButton5->cursor().shape(), Qt::ArrowCursor);
    QTRY_VERIFY(!w.ppViewer1->busy());
    QVERIFY(w.ToolBar1->isEnabled());
    QVERIFY(w.ToolButton7->isEnabled());
    QVERIFY(w.ToolButton8->isEnabled());
    QVERIFY(!w.ppViewer1->pageArea()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("第 1 页，共 3 页"));
}

void TestPrintPreview::pagingButtons() {
    SampleReport s(30);
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    QTest::mouseClick(w.ToolButton10, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
    QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("第 2 页，共 3 页"));
    QTest::mouseClick(w.ToolButton11, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
    // The hidden template button does nothing.
    w.ToolButton12Click();
    QVERIFY(w.isVisible());
    QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
}

void TestPrintPreview::closeWaitsUntilPrinted() {
    SampleReport s(3);
    QPointer<TrbPrintPreview> w = new TrbPrintPreview;
    w->AttachReportToViewer(&s.report);
    w->show();
    QTRY_VERIFY(!w->ppViewer1->busy());
    s.report.setPrinting(true);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(w->isVisible());
    QVERIFY(!w->close()); // the title bar's close too
    QVERIFY(w->isVisible());
    s.report.setPrinting(false);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(w.isNull()); // freed when closed
}

void TestPrintPreview::printsToThePrinter() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    SampleReport s(30, QStringLiteral("联系人"));
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    shoot(&w, QStringLiteral("rbPrvDlg-chinese-100"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    vm::Dialogs::pushFile(path);
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(w.ppViewer1->busy());
    QVERIFY(s.report.isPrinting());
    QVERIFY(!w.ToolBar1->isEnabled());
    QVERIFY(!w.close());
    QTRY_VERIFY(!w.ppViewer1->busy());
    QVERIFY(!s.report.isPrinting());
    QVERIFY(w.ToolBar1->isEnabled());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
    QVERIFY(text.contains(QStringLiteral("联系人30")));
    // A cancelled print dialog prints nothing.
    vm::Dialogs::pushFile(QString());
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(!w.ppViewer1->busy());
}

void TestPrintPreview::reportPrintOpensItModally() {
    SampleReport s(30);
    bool seen = false;
    bool maximised = false;
    QString title;
    std::function<void()> closeWhenReady = [&] {
        auto* w = qobject_cast<TrbPrintPreview*>(QApplication::activeModalWidget());
        if (!w || w->ppViewer1->busy()) {
            QTimer::singleShot(20, closeWhenReady);
            return;
        }
        seen = true;
        maximised = w->isMaximized();
        title = w->windowTitle();
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    };
    {
        const client::PrintPreviewRegistration registration;
        QTimer::singleShot(0, closeWhenReady);
        QVERIFY(s.report.print());
    }
    QVERIFY(seen);
    QVERIFY(maximised);
    QCOMPARE(title, QStringLiteral("报表预览"));
    QVERIFY(!vm::report::hasPreviewer()); // removed again at the end
    QVERIFY(!s.report.print());
}

QTEST_MAIN(TestPrintPreview)
#include "TestPrintPreview.moc"
