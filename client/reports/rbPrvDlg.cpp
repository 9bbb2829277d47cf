/*
 * Builds a report preview window: a toolbar of picture buttons above a report viewer and a status
 * bar. Each button forwards to the viewer to print, zoom or page. The viewer's signals come back
 * to disable the toolbar while it is busy and to show its status text. FormActivate keeps the
 * three checkable zoom buttons in step with the viewer's zoom setting; it runs on construction,
 * after each zoom click, on window activation and when printing ends. Closing is refused while the
 * attached report prints. PrintPreviewRegistration hands the report engine a factory for this
 * window for as long as the registration object lives.
 */
#include "client/reports/rbPrvDlg.h"

#include "platform/report/Report.h"
#include "platform/ui/Glyphs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

// 55 x 35 in the design; the stand-in font's caption under a picture needs five pixels more.
const QSize ButtonSize(55, 40);

// Fills a triangle with its tip at (x, 12) and its base the vertical edge from y 6 to 18 at x - 6
// * direction, so direction 1 points right and -1 left; triangle(p, 15, 1) has its base at x 9 and
// its tip at 15.
void triangle(QPainter& p, double x, double direction) {
    QPainterPath path;
    path.moveTo(x, 12);
    path.lineTo(x - 6 * direction, 6);
    path.lineTo(x - 6 * direction, 18);
    path.closeSubpath();
    p.fillPath(path, QColor(0x1f, 0x5f, 0xa8));
}

} // namespace

// Only even slots 0 to 18 get pictures and the odd ones stay null icons; the buttons ask only for
// even indexes.
QList<QIcon> TrbPrintPreview::ImageList1() {
    QList<QIcon> list(20);
    list[0] = vm::printerGlyph();
    list[2] = vm::drawnGlyph([](QPainter& p) { // whole page
        vm::glyphPage(p, QRectF(5, 2, 14, 20));
        for (int y = 6; y <= 18; y += 3)
            p.drawLine(QPointF(8, y), QPointF(16, y));
    });
    list[4] = vm::drawnGlyph([](QPainter& p) { // page width
        vm::glyphPage(p, QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(8, 9));
        p.drawLine(QPointF(5, 12), QPointF(8, 15));
        p.drawLine(QPointF(19, 12), QPointF(16, 9));
        p.drawLine(QPointF(19, 12), QPointF(16, 15));
    });
    list[6] = vm::drawnGlyph([](QPainter& p) { // 100 %
        vm::glyphPage(p, QRectF(2, 4, 20, 16));
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(2, 4, 20, 16), Qt::AlignCenter, QStringLiteral("1:1"));
    });
    list[8] = vm::drawnGlyph([](QPainter& p) { // first
        p.fillRect(QRectF(5, 6, 2.5, 12), QColor(0x1f, 0x5f, 0xa8));
        triangle(p, 8, -1);
        triangle(p, 14, -1);
    });
    list[10] = vm::drawnGlyph([](QPainter& p) { triangle(p, 9, -1); }); // previous
    list[12] = vm::drawnGlyph([](QPainter& p) { triangle(p, 15, 1); }); // next
    list[14] = vm::drawnGlyph([](QPainter& p) {                         // last
        triangle(p, 10, 1);
        triangle(p, 16, 1);
        p.fillRect(QRectF(16.5, 6, 2.5, 12), QColor(0x1f, 0x5f, 0xa8));
    });
    list[16] = vm::drawnGlyph([](QPainter& p) { // close
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 3));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
    list[18] = vm::drawnGlyph([](QPainter& p) { // template editing
        vm::glyphPage(p, QRectF(3, 3, 14, 18));
        p.setPen(QPen(QColor(0xc0, 0x80, 0x20), 3));
        p.drawLine(QPointF(10, 20), QPointF(21, 9));
    });
    return list;
}

// The toolbar, viewer and status bar must exist before they are laid out and given tooltips. The
// final FormActivate presses 全 页, because buildViewer starts the viewer at whole-page zoom.
TrbPrintPreview::TrbPrintPreview(QWidget* parent) : vm::report::CustomPreviewer(parent) {
    setObjectName(QStringLiteral("rbPrintPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    // The window frees itself once closed, so whoever opens it does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(737, 548);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildViewer();
    buildStatusBar();
    layout->addWidget(m_coolBar);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(StatusBar);
    ApplyToolbarHints();
    FormActivate();
}

QToolButton* TrbPrintPreview::addButton(const char* name, const QString& caption, int image) {
    // The list is built once, at the first button ever added, and shared by every later window;
    // value() gives a null icon for an index outside it.
    static const QList<QIcon> images = ImageList1();
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(images.value(image));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(ButtonSize);
    button->setIconSize(QSize(16, 16));
    ToolBar1->addWidget(button);
    return button;
}

void TrbPrintPreview::buildToolBar() {
    m_coolBar = new QFrame(this);
    m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
    m_coolBar->setFrameShape(QFrame::StyledPanel);
    // The band is the button height plus ten: 40 + 10 = 50 pixels.
    m_coolBar->setFixedHeight(ButtonSize.height() + 10);
    auto* band = new QHBoxLayout(m_coolBar);
    band->setContentsMargins(2, 0, 2, 0);
    ToolBar1 = new QToolBar(m_coolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    band->addWidget(ToolBar1);

    ToolButton6 = addButton("ToolButton6", QStringLiteral("打 印"), 0);
    ToolButton7 = addButton("ToolButton7", QStringLiteral("全 页"), 2);
    ToolButton8 = addButton("ToolButton8", QStringLiteral("全 窗"), 4);
    ToolButton1 = addButton("ToolButton1", QStringLiteral("100%"), 6);
    // These show the current zoom as pressed; the pressed state is set by FormActivate, not left
    // to the click.
    for (QToolButton* zoom : {ToolButton7, ToolButton8, ToolButton1})
        zoom->setCheckable(true);
    ToolBar1->addSeparator();
    ToolButton3 = addButton("ToolButton3", QStringLiteral("首 页"), 8);
    ToolButton2 = addButton("ToolButton2", QStringLiteral("前 页"), 10);
    ToolButton10 = addButton("ToolButton10", QStringLiteral("后 页"), 12);
    ToolButton11 = addButton("ToolButton11", QStringLiteral("末 页"), 14);
    ToolBar1->addSeparator();
    ToolButton12 = addButton("ToolButton12", QStringLiteral("模板编辑"), 18);
    // Hidden through its action: a toolbar shows its widgets by their actions.
    ToolBar1->actions().last()->setVisible(false);
    m_lastSeparator = ToolBar1->addSeparator();
    m_lastSeparator->setVisible(false);
    ToolButton5 = addButton("ToolButton5", QStringLiteral(" 关 闭 "), 16);

    connect(ToolButton6, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton8Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton3Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton10Click);
    connect(ToolButton11, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton11Click);
    connect(ToolButton12, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton12Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TrbPrintPreview::ToolButton5Click);
}

void TrbPrintPreview::buildViewer() {
    ppViewer1 = new vm::report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFrameShape(QFrame::Panel);
    ppViewer1->setFrameShadow(QFrame::Sunken);
    ppViewer1->setZoomSetting(vm::report::ReportViewer::ZoomSetting::WholePage);
    // These two signals drive the toolbar's enabling and the status bar's text.
    connect(ppViewer1, &vm::report::ReportViewer::printStateChanged, this, &TrbPrintPreview::ppViewer1PrintStateChange);
    connect(ppViewer1, &vm::report::ReportViewer::statusChanged, this, &TrbPrintPreview::ppViewer1StatusChange);
}

void TrbPrintPreview::buildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
}

void TrbPrintPreview::ApplyToolbarHints() {
    ToolButton6->setToolTip(QStringLiteral("打印报表"));
    ToolButton7->setToolTip(QStringLiteral("整页预览报表"));
    ToolButton8->setToolTip(QStringLiteral("按窗口大小预览报表"));
    ToolButton1->setToolTip(QStringLiteral("按100%比例预览报表"));
    ToolButton3->setToolTip(QStringLiteral("第一页"));
    ToolButton2->setToolTip(QStringLiteral("前一页"));
    ToolButton10->setToolTip(QStringLiteral("下一页"));
    ToolButton11->setToolTip(QStringLiteral("最后一页"));
}

// A null report leaves the viewer's current report in place.
void TrbPrintPreview::AttachReportToViewer(vm::report::Report* report) {
    if (report)
        ppViewer1->setReport(report);
}

// False when the viewer has no report attached.
bool TrbPrintPreview::reportPrinting() const {
    const vm::report::Report* report = ppViewer1->report();
    return report && report->isPrinting();
}

// A click toggles a checkable button, so clicking the already pressed 全 页 would release it.
// Rereading the viewer's setting here presses it again and releases the other two.
void TrbPrintPreview::FormActivate() {
    using Zoom = vm::report::ReportViewer::ZoomSetting;
    ToolButton7->setChecked(ppViewer1->zoomSetting() == Zoom::WholePage);
    ToolButton8->setChecked(ppViewer1->zoomSetting() == Zoom::PageWidth);
    ToolButton1->setChecked(ppViewer1->zoomSetting() == Zoom::Percent100);
}

void TrbPrintPreview::ToolButton6Click() {
    ppViewer1->print();
}

void TrbPrintPreview::ToolButton7Click() {
    ppViewer1->setZoomSetting(vm::report::ReportViewer::ZoomSetting::WholePage);
    FormActivate();
}

void TrbPrintPreview::ToolButton8Click() {
    ppViewer1->setZoomSetting(vm::report::ReportViewer::ZoomSetting::PageWidth);
    FormActivate();
}

void TrbPrintPreview::ToolButton1Click() {
    ppViewer1->setZoomSetting(vm::report::ReportViewer::ZoomSetting::Percent100);
    FormActivate();
}

void TrbPrintPreview::ToolButton3Click() {
    ppViewer1->firstPage();
}

void TrbPrintPreview::ToolButton2Click() {
    ppViewer1->priorPage();
}

void TrbPrintPreview::ToolButton10Click() {
    ppViewer1->nextPage();
}

void TrbPrintPreview::ToolButton11Click() {
    ppViewer1->lastPage();
}

void TrbPrintPreview::ToolButton12Click() {}

void TrbPrintPreview::ToolButton5Click() {
    // While the report prints the click does nothing; with no report attached the window closes at
    // once.
    if (!reportPrinting())
        close();
}

// While the viewer is busy the toolbar is disabled, and the page area and status bar show a wait
// cursor while the close button keeps an arrow. Once it is done the cursors are reset and the zoom
// buttons resynced.
void TrbPrintPreview::ppViewer1PrintStateChange() {
    const bool busy = ppViewer1->busy();
    ToolBar1->setEnabled(!busy);
    ToolButton7->setEnabled(!busy);
    ToolButton8->setEnabled(!busy);
    if (busy) {
        ppViewer1->pageArea()->setCursor(Qt::WaitCursor);
        StatusBar->setCursor(Qt::WaitCursor);
        ToolButton5->setCursor(Qt::ArrowCursor);
    } else {
        ToolBar1->unsetCursor();
        ppViewer1->pageArea()->unsetCursor();
        StatusBar->unsetCursor();
        ToolButton5->unsetCursor();
        FormActivate();
    }
    // The pointer moved onto itself shows the new cursor at once.
    QCursor::setPos(QCursor::pos());
}

void TrbPrintPreview::ppViewer1StatusChange() {
    StatusBar->showMessage(ppViewer1->statusText());
}

// Each show adds the maximized flag while keeping the window's other state flags.
void TrbPrintPreview::showEvent(QShowEvent* event) {
    setWindowState(windowState() | Qt::WindowMaximized);
    vm::report::CustomPreviewer::showEvent(event);
}

void TrbPrintPreview::changeEvent(QEvent* event) {
    vm::report::CustomPreviewer::changeEvent(event);
    // Each time the window becomes active, the zoom buttons are resynced from the viewer.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TrbPrintPreview::closeEvent(QCloseEvent* event) {
    // Like " 关 闭 ", the title bar's close waits until the report has printed.
    if (reportPrinting()) {
        event->ignore();
        return;
    }
    vm::report::CustomPreviewer::closeEvent(event);
}

void TrbPrintPreview::keyPressEvent(QKeyEvent* event) {
    // Esc would reject the dialog: the window closes only as its close button or title bar says.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    vm::report::CustomPreviewer::keyPressEvent(event);
}

PrintPreviewRegistration::PrintPreviewRegistration() {
    // Each call of the factory builds a new TrbPrintPreview with the parent the engine passes.
    vm::report::registerPreviewer([](QWidget* parent) { return new TrbPrintPreview(parent); });
}

// Once this object is destroyed, the engine no longer creates windows of this class.
PrintPreviewRegistration::~PrintPreviewRegistration() {
    vm::report::unregisterPreviewer();
}

} // namespace client
