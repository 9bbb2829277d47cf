/*
 * Builds the designer dialog: a menu bar over a tab widget. Its design page holds the tool
 * palette, the canvas in a scroll area and a property panel, and its preview page holds a report
 * viewer. The property panel follows the canvas: updateProperties copies the one selected
 * component into the editors, and applyProperties writes the editors back, with m_updating
 * stopping each from triggering the other. Report changes and canvas signals refresh the panel and
 * the band menu's checks. File commands load and save templates, and the window's geometry and
 * zoom are kept in per-user settings between close and show.
 */
#include "platform/report/designer/DesignerWindow.h"

#include "platform/report/Components.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/report/Template.h"
#include "platform/report/designer/PageSetupDialog.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace vm::report {

namespace {

// File dialog filter shared by open and save as; save as also appends the same extension when it
// is missing.
const QString TemplateFilter = QStringLiteral("报表模板 (*.rtm)");
// Picture files larger than this, 8 MiB, are refused by their size before any byte is read.
constexpr qint64 MaxPictureSize = 8 * 1024 * 1024;

// The designer's window state, per user.
const char* const SettingsOrganisation = "VMSOFT";
const char* const SettingsApplication = "ReportDesigner";

// A length editor in millimetres. Component bounds are held in thousandths of a millimetre, so
// three decimals show every unit exactly: 12345 units read as 12.345 mm. The range caps what can
// be typed at 2000 mm.
QDoubleSpinBox* mmBox(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(3);
    box->setRange(0, 2000);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// The colour lives in the button's dynamic property "colour", which applyProperties reads back and
// the colour dialog takes as its start value; the style sheet only makes it visible.
void setColourButton(QPushButton* button, const QColor& colour) {
    button->setProperty("colour", colour);
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
}

} // namespace

DesignerWindow::DesignerWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ppDesignerWindow"));
    // Windows of this class keep their own look under the skin.
    setProperty("className", QStringLiteral("TppDesignerWindow"));
    setWindowTitle(QStringLiteral("报表编辑器"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(600, 400);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    body->setMenuBar(MainMenu);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setDocumentMode(true);
    body->addWidget(Tabs);

    auto* design = new QWidget(Tabs);
    auto* designLayout = new QVBoxLayout(design);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    // The canvas gets no parent here; the scroll area takes it over in setWidget below.
    Canvas = new DesignCanvas;
    createPalette();
    designLayout->addWidget(Palette);
    auto* split = new QSplitter(Qt::Horizontal, design);
    CanvasScroll = new QScrollArea(split);
    CanvasScroll->setObjectName(QStringLiteral("CanvasScroll"));
    CanvasScroll->setWidget(Canvas);
    // Not resizable: the canvas keeps its own size, so a page larger than the view is scrolled
    // rather than squeezed.
    CanvasScroll->setWidgetResizable(false);
    CanvasScroll->setBackgroundRole(QPalette::Dark);
    createProperties();
    auto* propScroll = new QScrollArea(split);
    propScroll->setWidget(Properties);
    propScroll->setWidgetResizable(true);
    propScroll->setMinimumWidth(210);
    split->addWidget(CanvasScroll);
    split->addWidget(propScroll);
    // Only the canvas side stretches when the window grows; the property panel keeps its width, at
    // least 210 pixels.
    split->setStretchFactor(0, 1);
    split->setSizes({700, 230});
    designLayout->addWidget(split, 1);
    Tabs->addTab(design, QStringLiteral("设计"));

    Viewer = new ReportViewer(Tabs);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Tabs->addTab(Viewer, QStringLiteral("预览"));
    // The viewer holds the report only while the preview tab, index 1, is current; going back to
    // the design tab hands it null.
    connect(Tabs, &QTabWidget::currentChanged, this,
            [this](int index) { Viewer->setReport(index == 1 ? m_report.data() : nullptr); });

    createMenus();
    connect(Canvas, &DesignCanvas::selectionChanged, this, &DesignerWindow::updateProperties);
    connect(Canvas, &DesignCanvas::edited, this, &DesignerWindow::updateProperties);
    // After the canvas finishes placing a component, the palette shows Select again. setChecked
    // does not emit triggered, so this does not call Canvas->setTool.
    connect(Canvas, &DesignCanvas::toolDone, this, [this] { m_tools->actions().first()->setChecked(true); });
}

DesignerWindow::~DesignerWindow() {
    // Detaches the viewer from the report before the window's children are destroyed.
    Viewer->setReport(nullptr);
}

void DesignerWindow::setReport(Report* report) {
    // Drops every connection from the old report to this window, so a replaced report no longer
    // refreshes the panel.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    Canvas->setReport(report);
    // Any change the report signals refreshes the band checks and the property panel.
    if (m_report)
        connect(m_report, &Report::changed, this, [this] {
            updateBandActions();
            updateProperties();
        });
    // Refreshed once now as well, so a null report clears every band check.
    updateBandActions();
    updateProperties();
}

void DesignerWindow::setTabsVisible(bool visible) {
    m_tabsVisible = visible;
    Tabs->tabBar()->setVisible(visible);
    // Without the tab bar there is no way to reach the other page, so the design page is made
    // current.
    if (!visible)
        Tabs->setCurrentIndex(0);
}

void DesignerWindow::createMenus() {
    // Adds a menu item wired to handler; the default empty key sequence means no shortcut.
    const auto add = [this](QMenu* menu, const QString& caption, auto handler,
                            const QKeySequence& keys = QKeySequence()) {
        QAction* a = menu->addAction(caption);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("FileMenu"));
    add(file, QStringLiteral("新建(&N)"), [this] { newReport(); });
    add(file, QStringLiteral("打开(&O)..."), [this] { openTemplate(); });
    add(
        file, QStringLiteral("保存(&S)"), [this] { saveTemplate(); }, QKeySequence::Save);
    add(file, QStringLiteral("另存为(&A)..."), [this] { saveTemplateAs(); });
    file->addSeparator();
    add(file, QStringLiteral("页面设置(&U)..."), [this] { pageSetup(); });
    add(file, QStringLiteral("打印预览(&V)"), [this] { printPreview(); });
    add(file, QStringLiteral("打印(&P)..."), [this] { printReport(); });
    file->addSeparator();
    add(file, QStringLiteral("关闭(&C)"), [this] { close(); });

    QMenu* edit = MainMenu->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // The page's own keys: a field of the property panel keeps Del and the clipboard keys.
    const auto canvasAction = [&](const QString& caption, auto handler, const QKeySequence& keys) {
        QAction* a = add(edit, caption, handler, keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        Canvas->addAction(a);
        return a;
    };
    canvasAction(
        QStringLiteral("复制(&C)"), [this] { Canvas->copySelection(); }, QKeySequence::Copy);
    canvasAction(
        QStringLiteral("粘贴(&P)"), [this] { Canvas->paste(); }, QKeySequence::Paste);
    add(edit, QStringLiteral("删除(&D)"), [this] { Canvas->deleteSelection(); });
    canvasAction(
        QStringLiteral("全选(&A)"), [this] { Canvas->selectAll(); }, QKeySequence::SelectAll);

    QMenu* bands = MainMenu->addMenu(QStringLiteral("报表(&R)"));
    bands->setObjectName(QStringLiteral("ReportMenu"));
    const struct {
        BandKind kind;
        const char* caption;
    } bandItems[] = {{BandKind::Title, "标题(&T)"},
                     {BandKind::Header, "页眉(&H)"},
                     {BandKind::Detail, "细节(&D)"},
                     {BandKind::Footer, "页脚(&F)"},
                     {BandKind::Summary, "总结(&S)"}};
    // m_bandActions is indexed by the BandKind value; triggered carries the new checked state, so
    // checking shows the band and unchecking removes it.
    for (const auto& item : bandItems) {
        QAction* a = bands->addAction(QString::fromUtf8(item.caption));
        a->setCheckable(true);
        const BandKind kind = item.kind;
        connect(a, &QAction::triggered, this, [this, kind](bool on) { setBandShown(kind, on); });
        m_bandActions[size_t(kind)] = a;
    }

    QMenu* help = MainMenu->addMenu(QStringLiteral("说明(&H)"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    add(help, QStringLiteral("关于(&A)..."), [this] {
        vm::Dialogs::information(this, QStringLiteral("报表设计器：在页面上放置标签、数据文本、备注、系统变量、线、"
                                                      "形状和图像，拖动移动和改变大小。"));
    });
}

void DesignerWindow::createPalette() {
    Palette = new QToolBar(this);
    Palette->setObjectName(QStringLiteral("Palette"));
    Palette->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // An action group is exclusive by default, so exactly one tool button is checked at a time.
    m_tools = new QActionGroup(this);
    const struct {
        DesignTool tool;
        const char* caption;
        const char* name;
    } tools[] = {{DesignTool::Select, "选择", "ToolSelect"},
                 {DesignTool::Label, "标签", "ToolLabel"},
                 {DesignTool::DBText, "数据文本", "ToolDBText"},
                 {DesignTool::Memo, "备注", "ToolMemo"},
                 {DesignTool::SystemVariable, "系统变量", "ToolVariable"},
                 {DesignTool::Line, "线", "ToolLine"},
                 {DesignTool::Shape, "形状", "ToolShape"},
                 {DesignTool::Image, "图像", "ToolImage"}};
    for (const auto& t : tools) {
        QAction* a = Palette->addAction(QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.name));
        a->setCheckable(true);
        m_tools->addAction(a);
        const DesignTool tool = t.tool;
        connect(a, &QAction::triggered, this, [this, tool] { Canvas->setTool(tool); });
    }
    // Select starts checked, matching the canvas's own default tool.
    m_tools->actions().first()->setChecked(true);
    Palette->addSeparator();
    Zoom = new QComboBox(Palette);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    // Each item carries its percent as data; the canvas gets it divided by 100, so 125 becomes a
    // zoom of 1.25.
    for (int percent : {50, 75, 100, 125, 150, 200})
        Zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Index 2 is 100%. It is set before the signal is connected below, so this first choice does
    // not call setZoom; the canvas starts at 1.0 on its own.
    Zoom->setCurrentIndex(2);
    connect(Zoom, &QComboBox::currentIndexChanged, this,
            [this] { Canvas->setZoom(Zoom->currentData().toInt() / 100.0); });
    Palette->addWidget(Zoom);
}

void DesignerWindow::createProperties() {
    // Every editor is created once, and updateProperties shows or hides whole form rows by
    // component kind instead of rebuilding the form.
    Properties = new QWidget;
    Properties->setObjectName(QStringLiteral("Properties"));
    auto* column = new QVBoxLayout(Properties);
    m_form = new QFormLayout;
    column->addLayout(m_form);
    column->addStretch();
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    PropName = new QLineEdit(Properties);
    PropName->setReadOnly(true);
    PropText = new QPlainTextEdit(Properties);
    PropText->setFixedHeight(52);
    PropField = new QComboBox(Properties);
    PropVariable = new QComboBox(Properties);
    // The item order is the SystemVariableType order: the index is cast to that enum in
    // applyProperties and taken from it in updateProperties.
    PropVariable->addItems({QStringLiteral("页号"), QStringLiteral("总页数"), QStringLiteral("打印日期"),
                            QStringLiteral("打印时间"), QStringLiteral("打印日期时间")});
    PropFont = new QFontComboBox(Properties);
    PropFontSize = new QSpinBox(Properties);
    PropFontSize->setRange(1, 500);
    PropBold = new QCheckBox(QStringLiteral("粗体"), Properties);
    PropItalic = new QCheckBox(QStringLiteral("斜体"), Properties);
    PropUnderline = new QCheckBox(QStringLiteral("下划线"), Properties);
    auto* styles = new QWidget(Properties);
    auto* stylesLayout = new QHBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    stylesLayout->addWidget(PropBold);
    stylesLayout->addWidget(PropItalic);
    stylesLayout->addWidget(PropUnderline);
    PropFontColor = new QPushButton(Properties);
    PropColor = new QPushButton(Properties);
    PropAlignment = new QComboBox(Properties);
    // Same rule as above: the index is a TextAlignment value both ways, so the item order must
    // follow that enum.
    PropAlignment->addItems(
        {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中"), QStringLiteral("两端对齐")});
    PropWordWrap = new QCheckBox(QStringLiteral("WordWrap 自动换行"), Properties);
    PropCharWrap = new QCheckBox(QStringLiteral("CharWrap 按字符换行"), Properties);
    PropShrinkToFit = new QCheckBox(QStringLiteral("ShrinkToFit 缩小字体"), Properties);
    PropAutoSize = new QCheckBox(QStringLiteral("AutoSize 自动大小"), Properties);
    PropTransparent = new QCheckBox(QStringLiteral("透明"), Properties);
    PropBlankWhenZero = new QCheckBox(QStringLiteral("为零时空白"), Properties);
    PropDisplayFormat = new QLineEdit(Properties);
    PropLeft = mmBox(Properties);
    PropTop = mmBox(Properties);
    PropWidth = mmBox(Properties);
    PropHeight = mmBox(Properties);
    PropLinePosition = new QComboBox(Properties);
    // The index is a LinePosition value both ways.
    PropLinePosition->addItems(
        {QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("左"), QStringLiteral("右")});
    PropLineWeight = new QDoubleSpinBox(Properties);
    PropLineWeight->setRange(0.25, 20);
    PropLineWeight->setSingleStep(0.25);
    PropLineWeight->setSuffix(QStringLiteral(" 磅"));
    PropShape = new QComboBox(Properties);
    // The index is a ShapeType value both ways.
    PropShape->addItems({QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("椭圆")});
    PropPicture = new QPushButton(QStringLiteral("载入图片..."), Properties);
    PropStretch = new QCheckBox(QStringLiteral("拉伸"), Properties);

    m_form->addRow(QStringLiteral("名称"), PropName);
    m_form->addRow(QStringLiteral("文本"), PropText);
    m_form->addRow(QStringLiteral("数据字段"), PropField);
    m_form->addRow(QStringLiteral("变量"), PropVariable);
    m_form->addRow(QStringLiteral("字体"), PropFont);
    m_form->addRow(QStringLiteral("字号"), PropFontSize);
    m_form->addRow(QString(), styles);
    m_form->addRow(QStringLiteral("文字颜色"), PropFontColor);
    m_form->addRow(QStringLiteral("背景颜色"), PropColor);
    m_form->addRow(QStringLiteral("对齐"), PropAlignment);
    m_form->addRow(QString(), PropWordWrap);
    m_form->addRow(QString(), PropCharWrap);
    m_form->addRow(QString(), PropShrinkToFit);
    m_form->addRow(QString(), PropAutoSize);
    m_form->addRow(QString(), PropTransparent);
    m_form->addRow(QString(), PropBlankWhenZero);
    m_form->addRow(QStringLiteral("显示格式"), PropDisplayFormat);
    m_form->addRow(QStringLiteral("线位置"), PropLinePosition);
    m_form->addRow(QStringLiteral("线宽"), PropLineWeight);
    m_form->addRow(QStringLiteral("形状"), PropShape);
    m_form->addRow(QString(), PropPicture);
    m_form->addRow(QString(), PropStretch);
    m_form->addRow(QStringLiteral("左"), PropLeft);
    m_form->addRow(QStringLiteral("上"), PropTop);
    m_form->addRow(QStringLiteral("宽"), PropWidth);
    m_form->addRow(QStringLiteral("高"), PropHeight);
    // Rows shown for any CustomText; PropText is among them, but updateProperties hides it again
    // for kinds other than Label and Memo.
    m_textRows = {PropText,     PropFont,        PropFontSize,      styles,           PropFontColor,
                  PropColor,    PropAlignment,   PropWordWrap,      PropCharWrap,     PropShrinkToFit,
                  PropAutoSize, PropTransparent, PropBlankWhenZero, PropDisplayFormat};

    // Every editor signal calls applyProperties. While updateProperties fills the editors it sets
    // m_updating, so those programmatic changes arrive here as no-ops.
    const auto apply = [this] { applyProperties(); };
    connect(PropText, &QPlainTextEdit::textChanged, this, apply);
    connect(PropField, &QComboBox::currentIndexChanged, this, apply);
    connect(PropVariable, &QComboBox::currentIndexChanged, this, apply);
    connect(PropFont, &QFontComboBox::currentFontChanged, this, apply);
    connect(PropFontSize, &QSpinBox::valueChanged, this, apply);
    connect(PropAlignment, &QComboBox::currentIndexChanged, this, apply);
    // textEdited, unlike textChanged, fires only for typing, not for the setText in
    // updateProperties.
    connect(PropDisplayFormat, &QLineEdit::textEdited, this, apply);
    for (QCheckBox* box : {PropBold, PropItalic, PropUnderline, PropWordWrap, PropCharWrap, PropShrinkToFit,
                           PropAutoSize, PropTransparent, PropBlankWhenZero, PropStretch})
        connect(box, &QCheckBox::toggled, this, apply);
    for (QDoubleSpinBox* box : {PropLeft, PropTop, PropWidth, PropHeight, PropLineWeight})
        connect(box, &QDoubleSpinBox::valueChanged, this, apply);
    connect(PropLinePosition, &QComboBox::currentIndexChanged, this, apply);
    connect(PropShape, &QComboBox::currentIndexChanged, this, apply);
    for (QPushButton* button : {PropFontColor, PropColor}) {
        // The dialog opens on the stored colour; on cancel it returns an invalid colour and
        // nothing changes.
        connect(button, &QPushButton::clicked, this, [this, button] {
            const QColor colour = QColorDialog::getColor(button->property("colour").value<QColor>(), this);
            if (!colour.isValid())
                return;
            setColourButton(button, colour);
            applyProperties();
        });
    }
    connect(PropPicture, &QPushButton::clicked, this, [this] {
        if (Canvas->selection().size() != 1 || Canvas->selection().first()->kind() != ComponentKind::Image)
            return;
        const QString path = vm::Dialogs::getOpenFileName(this, QStringLiteral("载入图片"), QString(),
                                                          QStringLiteral("图像 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (path.isEmpty())
            return;
        QFile file(path);
        // The size is read from the path before opening, so an oversized file is refused unread.
        // Each failure, including data the Image rejects, gives one error message; the canvas
        // repaints either way.
        if (file.size() > MaxPictureSize || !file.open(QIODevice::ReadOnly) ||
            !static_cast<Image*>(Canvas->selection().first())->setData(file.readAll()))
            vm::Dialogs::error(this, QStringLiteral("无法读取图片：%1").arg(path));
        Canvas->update();
    });
}

void DesignerWindow::updateProperties() {
    // Guards against re-entry: filling the editors emits their change signals, and applyProperties
    // itself calls back into here.
    if (m_updating)
        return;
    m_updating = true;
    const QList<Component*>& s = Canvas->selection();
    // Properties are shown only for a single selection; with none or several, c is null and every
    // row below is hidden.
    Component* c = s.size() == 1 ? s.first() : nullptr;
    auto* text = dynamic_cast<CustomText*>(c);
    // Label is only a placeholder when nothing is selected; every test of kind below is paired
    // with c.
    const ComponentKind kind = c ? c->kind() : ComponentKind::Label;
    for (QWidget* w : std::as_const(m_textRows))
        m_form->setRowVisible(w, text != nullptr);
    m_form->setRowVisible(PropField, c && kind == ComponentKind::DBText);
    m_form->setRowVisible(PropVariable, c && kind == ComponentKind::SystemVariable);
    m_form->setRowVisible(PropText, c && (kind == ComponentKind::Label || kind == ComponentKind::Memo));
    m_form->setRowVisible(PropLinePosition, c && kind == ComponentKind::Line);
    m_form->setRowVisible(PropLineWeight, c && kind == ComponentKind::Line);
    m_form->setRowVisible(PropShape, c && kind == ComponentKind::Shape);
    m_form->setRowVisible(PropPicture, c && kind == ComponentKind::Image);
    m_form->setRowVisible(PropStretch, c && kind == ComponentKind::Image);
    // Name and bounds are shown for every single component, whatever its kind.
    for (QWidget* w : {static_cast<QWidget*>(PropName), static_cast<QWidget*>(PropLeft), static_cast<QWidget*>(PropTop),
                       static_cast<QWidget*>(PropWidth), static_cast<QWidget*>(PropHeight)})
        m_form->setRowVisible(w, c != nullptr);
    if (c) {
        PropName->setText(c->name());
        // Units to millimetres: a left of 25400 shows as 25.4 mm.
        PropLeft->setValue(c->left() / 1000.0);
        PropTop->setValue(c->top() / 1000.0);
        PropWidth->setValue(c->width() / 1000.0);
        PropHeight->setValue(c->height() / 1000.0);
    }
    if (text) {
        // Replacing the text on every call would reset the cursor while typing, since each
        // keystroke runs applyProperties and then this method.
        if (PropText->toPlainText() != text->caption())
            PropText->setPlainText(text->caption());
        PropFont->setCurrentFont(text->font());
        // Remembered as the family the combo actually shows, which can differ from the font's when
        // the list lacks it; applyProperties writes a family only when the combo shows a different
        // one.
        m_shownFontFamily = PropFont->currentFont().family();
        // A font sized in pixels reports a point size of -1, so 9 is shown instead. Fractional
        // sizes round: 10.5 shows as 11, and applyProperties writes whole points back.
        PropFontSize->setValue(int(std::lround(text->font().pointSizeF() > 0 ? text->font().pointSizeF() : 9)));
        PropBold->setChecked(text->font().bold());
        PropItalic->setChecked(text->font().italic());
        PropUnderline->setChecked(text->font().underline());
        setColourButton(PropFontColor, text->fontColor());
        setColourButton(PropColor, text->color());
        PropAlignment->setCurrentIndex(int(text->textAlignment()));
        PropWordWrap->setChecked(text->wordWrap());
        PropCharWrap->setChecked(text->charWrap());
        PropShrinkToFit->setChecked(text->shrinkToFit());
        PropAutoSize->setChecked(text->autoSize());
        PropTransparent->setChecked(text->transparent());
        PropBlankWhenZero->setChecked(text->blankWhenZero());
        PropDisplayFormat->setText(text->displayFormat());
    }
    if (c && kind == ComponentKind::DBText) {
        // The field list is rebuilt each time: an empty entry, the pipeline's fields, and the
        // component's own field if the pipeline lacks it, so the current field stays selectable
        // even without a pipeline.
        PropField->clear();
        PropField->addItem(QString());
        if (m_report && m_report->dataPipeline())
            PropField->addItems(m_report->dataPipeline()->fieldNames());
        const QString field = static_cast<DBText*>(c)->dataField();
        if (PropField->findText(field) < 0)
            PropField->addItem(field);
        PropField->setCurrentIndex(PropField->findText(field));
    }
    if (c && kind == ComponentKind::SystemVariable)
        PropVariable->setCurrentIndex(int(static_cast<SystemVariable*>(c)->varType()));
    if (c && kind == ComponentKind::Line) {
        PropLinePosition->setCurrentIndex(int(static_cast<Line*>(c)->position()));
        PropLineWeight->setValue(static_cast<Line*>(c)->weight());
    }
    if (c && kind == ComponentKind::Shape)
        PropShape->setCurrentIndex(int(static_cast<Shape*>(c)->shapeType()));
    if (c && kind == ComponentKind::Image)
        PropStretch->setChecked(static_cast<Image*>(c)->stretch());
    m_updating = false;
}

void DesignerWindow::applyProperties() {
    // Needs exactly one selected component, and is ignored while updateProperties fills the
    // editors.
    if (m_updating || Canvas->selection().size() != 1)
        return;
    m_updating = true;
    Component* c = Canvas->selection().first();
    // Every value is written back, not just the edited one. Millimetres to units, rounded: 12.345
    // mm becomes 12345.
    c->setBounds(int(std::lround(PropLeft->value() * 1000)), int(std::lround(PropTop->value() * 1000)),
                 int(std::lround(PropWidth->value() * 1000)), int(std::lround(PropHeight->value() * 1000)));
    if (auto* text = dynamic_cast<CustomText*>(c)) {
        // The caption is written only for the kinds whose text row is shown; DBText and
        // SystemVariable keep theirs.
        if (c->kind() == ComponentKind::Label || c->kind() == ComponentKind::Memo)
            text->setCaption(PropText->toPlainText());
        // A family the font list does not hold (the report's "宋体") stays until another one is chosen.
        QFont font = text->font();
        if (PropFont->currentFont().family() != m_shownFontFamily)
            font.setFamily(PropFont->currentFont().family());
        // Whole points only, so a fractional size becomes the integer in the box.
        font.setPointSize(PropFontSize->value());
        font.setBold(PropBold->isChecked());
        font.setItalic(PropItalic->isChecked());
        font.setUnderline(PropUnderline->isChecked());
        text->setFont(font);
        text->setFontColor(PropFontColor->property("colour").value<QColor>());
        text->setColor(PropColor->property("colour").value<QColor>());
        text->setTextAlignment(TextAlignment(PropAlignment->currentIndex()));
        text->setWordWrap(PropWordWrap->isChecked());
        text->setCharWrap(PropCharWrap->isChecked());
        text->setShrinkToFit(PropShrinkToFit->isChecked());
        text->setAutoSize(PropAutoSize->isChecked());
        text->setTransparent(PropTransparent->isChecked());
        text->setBlankWhenZero(PropBlankWhenZero->isChecked());
        text->setDisplayFormat(PropDisplayFormat->text());
    }
    if (c->kind() == ComponentKind::DBText)
        static_cast<DBText*>(c)->setDataField(PropField->currentText());
    if (c->kind() == ComponentKind::SystemVariable)
        static_cast<SystemVariable*>(c)->setVarType(SystemVariableType(PropVariable->currentIndex()));
    if (c->kind() == ComponentKind::Line) {
        static_cast<Line*>(c)->setPosition(LinePosition(PropLinePosition->currentIndex()));
        static_cast<Line*>(c)->setWeight(PropLineWeight->value());
    }
    if (c->kind() == ComponentKind::Shape)
        static_cast<Shape*>(c)->setShapeType(ShapeType(PropShape->currentIndex()));
    if (c->kind() == ComponentKind::Image)
        static_cast<Image*>(c)->setStretch(PropStretch->isChecked());
    m_updating = false;
    // What the component made of the values (AutoSize may change its bounds).
    updateProperties();
    Canvas->update();
}

QAction* DesignerWindow::bandAction(BandKind kind) const {
    return m_bandActions[size_t(kind)];
}

void DesignerWindow::setBandShown(BandKind kind, bool shown) {
    if (!m_report)
        return;
    if (shown && !m_report->band(kind))
        m_report->addBand(kind, kind == BandKind::Detail ? 5027 : 10000);
    else if (!shown && m_report->band(kind)) {
        // The selection holds plain component pointers and may point into this band, so it is
        // emptied before the band is removed.
        Canvas->select({});
        m_report->removeBand(kind);
    }
    // Sets every band check from the report itself rather than from the action's toggled state.
    updateBandActions();
}

void DesignerWindow::updateBandActions() {
    // Null entries are skipped; with no report every check is cleared.
    for (int i = 0; i < BandKindCount; ++i) {
        if (m_bandActions[i])
            m_bandActions[i]->setChecked(m_report && m_report->band(BandKind(i)));
    }
}

void DesignerWindow::newReport() {
    if (!m_report)
        return;
    // The default layout is built in a separate Report and handed to the existing one with
    // takeLayout, so the object the canvas, the viewer and the caller point to stays the same.
    Report fresh;
    fresh.addBand(BandKind::Header, 12700);
    fresh.addBand(BandKind::Detail, 5027);
    fresh.addBand(BandKind::Footer, 10000);
    Canvas->select({});
    m_report->takeLayout(fresh);
    // A new layout has no file, so the next save asks for a path.
    m_fileName.clear();
}

void DesignerWindow::openTemplate() {
    if (!m_report)
        return;
    const QString path = vm::Dialogs::getOpenFileName(this, QStringLiteral("打开报表模板"), QString(), TemplateFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    // Oversized files are refused from their size alone, before opening; the limit is
    // ReportTemplate's.
    if (file.size() > ReportTemplate::MaxSize || !file.open(QIODevice::ReadOnly)) {
        vm::Dialogs::error(this, QStringLiteral("无法读取报表模板：%1").arg(path));
        return;
    }
    try {
        // Cleared before loading, since the selection may point at components the load replaces.
        Canvas->select({});
        ReportTemplate::load(*m_report, file.readAll());
        // The file name is kept only when the load does not throw.
        m_fileName = path;
    } catch (const TemplateError& e) {
        vm::Dialogs::error(this, e.text());
    }
}

bool DesignerWindow::saveTemplate() {
    // A custom save takes precedence and always counts as success.
    if (customSave) {
        customSave();
        return true;
    }
    // A layout with no file yet goes through save as.
    if (m_fileName.isEmpty())
        return saveTemplateAs();
    return writeTemplate(m_fileName);
}

bool DesignerWindow::saveTemplateAs() {
    if (!m_report)
        return false;
    QString path = vm::Dialogs::getSaveFileName(this, QStringLiteral("报表模板另存为"), m_fileName, TemplateFilter);
    if (path.isEmpty())
        return false;
    // The extension test ignores case: "a.RTM" is kept, "a" becomes "a.rtm".
    if (!path.endsWith(QStringLiteral(".rtm"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtm");
    if (!writeTemplate(path))
        return false;
    // The name is remembered only after a successful write.
    m_fileName = path;
    return true;
}

bool DesignerWindow::writeTemplate(const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any existing template unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportTemplate::save(*m_report)) < 0 || !file.commit()) {
        vm::Dialogs::error(this, QStringLiteral("无法保存报表模板：%1").arg(path));
        return false;
    }
    return true;
}

void DesignerWindow::pageSetup() {
    if (!m_report)
        return;
    PageSetupDialog dialog(*m_report, this);
    dialog.exec();
}

void DesignerWindow::printPreview() {
    if (!m_report)
        return;
    // The report's own device choice is set to screen only for this print call and restored
    // afterwards.
    const DeviceType device = m_report->deviceType();
    m_report->setDeviceType(DeviceType::Screen);
    m_report->print(this);
    m_report->setDeviceType(device);
}

void DesignerWindow::printReport() {
    if (!m_report)
        return;
    // Same pattern as printPreview, with the printer as device.
    const DeviceType device = m_report->deviceType();
    m_report->setDeviceType(DeviceType::Printer);
    m_report->print(this);
    m_report->setDeviceType(device);
}

void DesignerWindow::showEvent(QShowEvent* event) {
    // Geometry and zoom are restored before the base class shows the window.
    restoreWindowState();
    QDialog::showEvent(event);
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    // An unset closeQuery lets the window close.
    if (closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    // State is saved only when the close goes ahead.
    saveWindowState();
    Viewer->setReport(nullptr);
    // The next show starts on the design page.
    Tabs->setCurrentIndex(0);
    event->accept();
    // The dialog's own close handling would go through reject(), which asks again.
    QDialog::done(QDialog::Rejected);
}

// Esc closes through the same question as the title bar.
void DesignerWindow::reject() {
    close();
}

void DesignerWindow::saveWindowState() {
    // Save and restore open the same per-user settings; zoom is stored as its percent, not as a
    // combo index.
    QSettings settings(QString::fromLatin1(SettingsOrganisation), QString::fromLatin1(SettingsApplication));
    settings.setValue(QStringLiteral("Designer/Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("Designer/Zoom"), Zoom->currentData().toInt());
}

void DesignerWindow::restoreWindowState() {
    QSettings settings(QString::fromLatin1(SettingsOrganisation), QString::fromLatin1(SettingsApplication));
    const QByteArray geometry = settings.value(QStringLiteral("Designer/Geometry")).toByteArray();
    // A missing or unusable stored geometry falls back to a 600 by 400 window at 100, 50.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(600, 400);
        move(100, 50);
    }
    // A missing zoom reads as 100; a stored percent not in the list gives -1 from findData and
    // falls back to index 2, which is 100%. Changing the index emits currentIndexChanged, which
    // zooms the canvas.
    const int zoom = Zoom->findData(settings.value(QStringLiteral("Designer/Zoom"), 100).toInt());
    Zoom->setCurrentIndex(zoom >= 0 ? zoom : 2);
}

} // namespace vm::report
