/*
 * Builds the main window's widgets, menus, tool bar, status bar and tray icon in code, then
 * connects them to their handlers. CreateComponents calls the builders in a fixed order. Datasets
 * come before the grid's model, popup menus before the widgets that carry them, and each splitter
 * before the panels added to it. The connecting steps come last, once every widget exists. Menus
 * and tool buttons are built from MainCommands definitions through m_commands. The window's member
 * pointers are then filled by matching object names.
 */
#include "client/main/U_Main.h"

#include "client/main/MainCommands.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/ui/Centring.h"
#include "platform/ui/FixedTabBar.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/SkinEngine.h"
#include "platform/ui/Tray.h"
#include "shared/TdxDBGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace client {

namespace {

// Returns a named frame parented to parent. The caller still has to add it to a layout or
// splitter.
QFrame* panel(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// Zero margins and spacing keep nested panels flush. Callers widen them where the design needs
// room.
QVBoxLayout* column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// This is the same flush setup as column, laid out horizontally.
QHBoxLayout* row(QWidget* widget) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The design's 宋体 font at the given point size, used for the window and the tool bar.
QFont songTi(int pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    return font;
}

// Pictures of the tool bar: the desktop icon theme's picture of the command, else the widget style's standard
// picture, or a drawn one where the style has none that means the command.
QIcon toolBarGlyph(const QString& name) {
    // When drawn is set, it is used instead of the style's standard picture. Those entries carry
    // SP_CustomBase only as a placeholder.
    struct Glyph {
        const char* themeName;
        QStyle::StandardPixmap standard;
        QIcon (*drawn)() = nullptr;
    };
    static const QHash<QString, Glyph> glyphs = {
        {QStringLiteral("TB_AddGroup1"), {"folder-new", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("TB_AddGroup2"), {"folder-new", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("TB_DeleteGroup"), {"edit-delete", QStyle::SP_DirClosedIcon}},
        {QStringLiteral("TB_Add"), {"contact-new", QStyle::SP_FileIcon}},
        {QStringLiteral("TB_Delete"), {"edit-delete", QStyle::SP_DialogDiscardButton}},
        {QStringLiteral("TB_Edit"), {"document-properties", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("TB_Import"), {"document-import", QStyle::SP_ArrowDown}},
        {QStringLiteral("TB_Export"), {"document-export", QStyle::SP_ArrowUp}},
        {QStringLiteral("TB_Search"), {"edit-find", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("TB_All"), {"view-list", QStyle::SP_FileDialogListView}},
        {QStringLiteral("TB_Print"), {"document-print", QStyle::SP_CustomBase, &vm::printerGlyph}},
        {QStringLiteral("ToolButton1"), {"x-office-calendar", QStyle::SP_CustomBase, &vm::calendarGlyph}},
        {QStringLiteral("TB_Exit"), {"application-exit", QStyle::SP_DialogCloseButton}},
    };
    // Names not in the table fall back to the style's plain file icon.
    const Glyph glyph = glyphs.value(name, {"", QStyle::SP_FileIcon});
    const QIcon fallback = glyph.drawn ? glyph.drawn() : QApplication::style()->standardIcon(glyph.standard);
    // fromTheme returns the fallback whenever the active icon theme lacks the name.
    return QIcon::fromTheme(QLatin1String(glyph.themeName), fallback);
}

} // namespace

// The window's parts in drawing order; menus first, since tool buttons carry them as drop-downs.
void TFm_Main::CreateComponents() {
    // The starting size matches the splitter sizes below. Across, 149 + 7 + 869 = 1025. Down, the
    // contact splitter is given 381 + 280.
    resize(1025, 661);
    vm::centreOnDesktop(this);
    setFont(songTi(9));
    setAttribute(Qt::WA_StyledBackground);
    // This one folder icon is passed for every group node the tree builds or adds.
    Img_Tree = QApplication::style()->standardIcon(QStyle::SP_DirIcon);

    sd1 = new vm::SkinEngine(this);
    sd1->setObjectName(QStringLiteral("sd1"));
    sd1->setStore(vm::SkinStore::builtIn());
    sd1->setFormSkinHandler(&TFm_Main::sd1FormSkin);

    Tim_Alert = new QTimer(this);
    Tim_Alert->setObjectName(QStringLiteral("Tim_Alert"));
    // Single shot with a one-second interval, so each start gives one timeout.
    Tim_Alert->setInterval(1000);
    Tim_Alert->setSingleShot(true);

    // Datasets must exist before any widget, because the contact panel builds its grid model on
    // DS_Contact.
    CreateDatasets();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralArea"));
    column(central);
    setCentralWidget(central);

    CreatePopupMenus();
    CreateMainMenu();
    CreateToolBar();
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(7);
    Splitter1->setChildrenCollapsible(false);
    central->layout()->addWidget(Splitter1);
    CreateGroupPanel();
    Panel1 = panel("Panel1", Splitter1);
    column(Panel1);
    Splitter1->addWidget(Panel1);
    // Index 1 is Panel1, since the group panel was added first. The contact side therefore takes
    // all extra width.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({149, 1025 - 149 - 7});
    CreateQuickSearchBar();
    Splitter2 = new QSplitter(Qt::Vertical, Panel1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    // Panel4 was added to Panel1 before this, so the quick-search bar sits above the contact
    // splitter.
    Panel1->layout()->addWidget(Splitter2);
    CreateContactPanel();
    CreateDetailPlace();
    CreateStatusBar();
    CreateTrayIcon();
    // The connecting steps reach into the tree, grid, buttons and menus built above, so they must
    // run last.
    ConnectCommands();
    ConnectGroupTree();
    ConnectContactList();
    ConnectQuickSearch();
}

// Members are found by the object names of what the definitions build, so an entry added anywhere moves nothing.
void TFm_Main::CreatePopupMenus() {
    const QHash<QString, QMenu**> members = {
        {QStringLiteral("PM_Edit"), &PM_Edit},     {QStringLiteral("PM_Tree"), &PM_Tree},
        {QStringLiteral("PM_Import"), &PM_Import}, {QStringLiteral("PM_Export"), &PM_Export},
        {QStringLiteral("PM_Print"), &PM_Print},   {QStringLiteral("PM_Search"), &PM_Search},
        {QStringLiteral("PM_Tray"), &PM_Tray}};
    for (const MenuDef& def : MainCommands::popupMenus()) {
        QMenu* menu = m_commands.buildMenu(def, this);
        // Definitions whose names are not listed are still built but fill no member. Listed
        // members whose menu is never built stay as they were.
        if (QMenu** member = members.value(menu->objectName()))
            *member = menu;
    }
}

void TFm_Main::CreateMainMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDef& def : MainCommands::mainMenu())
        MainMenu1->addMenu(m_commands.buildMenu(def, MainMenu1));
    setMenuBar(MainMenu1);
}

void TFm_Main::CreateToolBar() {
    CoolBar1 = panel("CoolBar1", centralWidget());
    CoolBar1->setProperty("vmPanel", QStringLiteral("panel"));
    CoolBar1->setFixedHeight(38);
    centralWidget()->layout()->addWidget(CoolBar1);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    // The buttons keep the design's fixed size, so their captions keep its font whatever size the options choose.
    ToolBar1->setFont(songTi(9));
    row(CoolBar1)->addWidget(ToolBar1);

    const QHash<QString, QToolButton**> members = {{QStringLiteral("TB_AddGroup1"), &TB_AddGroup1},
                                                   {QStringLiteral("TB_AddGroup2"), &TB_AddGroup2},
                                                   {QStringLiteral("TB_DeleteGroup"), &TB_DeleteGroup},
                                                   {QStringLiteral("TB_Add"), &TB_Add},
                                                   {QStringLiteral("TB_Delete"), &TB_Delete},
                                                   {QStringLiteral("TB_Edit"), &TB_Edit},
                                                   {QStringLiteral("TB_Import"), &TB_Import},
                                                   {QStringLiteral("TB_Export"), &TB_Export},
                                                   {QStringLiteral("TB_Search"), &TB_Search},
                                                   {QStringLiteral("TB_All"), &TB_All},
                                                   {QStringLiteral("TB_Print"), &TB_Print},
                                                   {QStringLiteral("ToolButton1"), &ToolButton1},
                                                   {QStringLiteral("TB_Exit"), &TB_Exit}};
    for (const CommandDef& def : MainCommands::toolBar()) {
        if (def.isSeparator()) {
            ToolBar1->addSeparator();
            continue;
        }
        QToolButton* button = m_commands.addToolButton(ToolBar1, def);
        // The glyph goes on the button's action, so every place that shows that action shares it.
        button->defaultAction()->setIcon(toolBarGlyph(button->objectName()));
        // The fixed 67 by 35 buttons fit inside the 38-pixel bar.
        button->setFixedSize(67, 35);
        if (QToolButton** member = members.value(button->objectName()))
            *member = button;
    }
    // "万年历(&C)" keeps its caption but not its accelerator: Alt+C belongs to the menu "联系人(&C)", and Qt acts on
    // neither of two equal shortcuts. The button takes it again whenever its action changes.
    const auto dropShortcut = [button = ToolButton1] { button->setShortcut(QKeySequence()); };
    dropShortcut();
    connect(ToolButton1->defaultAction(), &QAction::changed, ToolButton1, dropShortcut);
}

void TFm_Main::CreateGroupPanel() {
    Panel2 = panel("Panel2", Splitter1);
    Panel2->setMinimumWidth(100);
    auto* layout = column(Panel2);
    Splitter1->addWidget(Panel2);

    Panel3 = panel("Panel3", Panel2);
    Panel3->setProperty("vmPanel", QStringLiteral("title"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setFixedHeight(25);
    auto* title = row(Panel3);
    title->setContentsMargins(6, 0, 1, 0);
    auto* caption = new QLabel(QStringLiteral("分组"), Panel3);
    caption->setObjectName(QStringLiteral("Panel3Caption"));
    title->addWidget(caption, 1);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("所有分组"));
    SpeedButton1->setAutoRaise(true);
    title->addWidget(SpeedButton1);
    layout->addWidget(Panel3);

    TVGroup = new QTreeWidget(Panel2);
    TVGroup->setObjectName(QStringLiteral("TVGroup"));
    TVGroup->setAccessibleName(QStringLiteral("分组"));
    TVGroup->setFrameShape(QFrame::NoFrame);
    TVGroup->setHeaderHidden(true);
    // With no edit triggers, captions change only through the rename command's dialog.
    TVGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVGroup->setDragEnabled(true);
    TVGroup->setDragDropMode(QAbstractItemView::DragOnly);
    TVGroup->setIndentation(19);
    TVGroup->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(TVGroup, 1);
}

void TFm_Main::CreateQuickSearchBar() {
    Panel4 = panel("Panel4", Panel1);
    Panel4->setFixedHeight(27);
    auto* layout = row(Panel4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    Edt_Key = new QLineEdit(Panel4);
    Edt_Key->setObjectName(QStringLiteral("Edt_Key"));
    Edt_Key->setAccessibleName(QStringLiteral("快速检索"));
    layout->addWidget(Edt_Key, 1);

    BtnQuickSearch = new QPushButton(QStringLiteral("快速检索"), Panel4);
    BtnQuickSearch->setObjectName(QStringLiteral("BtnQuickSearch"));
    // The button stays hidden, but ConnectCommands still wires its click.
    BtnQuickSearch->setVisible(false);
    layout->addWidget(BtnQuickSearch);

    ToolBar2 = new QToolBar(Panel4);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setProperty("Tag", vm::SkinEngine::KeepLookTag);
    ToolBar2->setMovable(false);
    ToolButton2 = new QToolButton(ToolBar2);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setText(QStringLiteral("快速检索(&S)"));
    ToolButton2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton2->setMenu(PM_Search);
    // In MenuButtonPopup mode, clicking the text runs ToolButton2Click and the arrow opens
    // PM_Search.
    ToolButton2->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar2->addWidget(ToolButton2);
    layout->addWidget(ToolBar2);
    Panel1->layout()->addWidget(Panel4);
}

void TFm_Main::CreateContactPanel() {
    Panel6 = panel("Panel6", Splitter2);
    auto* layout = column(Panel6);
    Splitter2->addWidget(Panel6);

    dxDBGrid1 = new TdxDBGrid(Panel6);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    auto* contacts = new vm::DatasetModel(DS_Contact->dataset(), dxDBGrid1);
    dxDBGrid1->setModel(contacts);
    // Selected keys and key values read this column.
    dxDBGrid1->setKeyField(QStringLiteral("ContactManID"));
    // One current row for the grid and the list: the detail panel and the commands read the dataset's.
    connect(dxDBGrid1, &vm::DataGrid::currentRowChanged, this, &TFm_Main::dxDBGrid1ChangeNode);
    connect(contacts, &vm::DatasetModel::currentRowChanged, dxDBGrid1, &vm::DataGrid::setCurrentSourceRow);
    dxDBGrid1->setMultiSelect(true);
    dxDBGrid1->setRowDragEnabled(true);
    dxDBGrid1->setUserPopupMenu(PM_Edit);
    // The skin leaves the column customizing box alone, known by the class name it has in the designs.
    dxDBGrid1->columnChooser()->setProperty("className", QStringLiteral("TCustomizeForm"));
    layout->addWidget(dxDBGrid1, 1);

    Pnl_Middle_Bottom = panel("Pnl_Middle_Bottom", Panel6);
    Pnl_Middle_Bottom->setFixedHeight(21);
    auto* bottom = row(Pnl_Middle_Bottom);
    TC = new vm::FixedTabBar(25, 21, Pnl_Middle_Bottom);
    TC->setObjectName(QStringLiteral("TC"));
    TC->setAccessibleName(QStringLiteral("首字母"));
    QFont tabFont(QStringLiteral("宋体"));
    tabFont.setPixelSize(14);
    TC->setFont(tabFont);
    TC->setDrawBase(false);
    TC->setExpanding(false);
    TC->setUsesScrollButtons(true);
    // Tab 0 is 全, and tabs 1 to 26 hold A to Z.
    TC->addTab(QStringLiteral("全"));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        TC->addTab(QString(QLatin1Char(letter)));
    bottom->addWidget(TC, 1);

    auto* countPanel = panel("Pnl_RecordCount", Pnl_Middle_Bottom);
    countPanel->setFixedWidth(144);
    Lbl_RecordCount = new QLabel(countPanel);
    Lbl_RecordCount->setObjectName(QStringLiteral("Lbl_RecordCount"));
    Lbl_RecordCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette green = Lbl_RecordCount->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Lbl_RecordCount->setPalette(green);
    // Wherever a style sheet applies, its color overrides the palette. Both set the same green.
    Lbl_RecordCount->setStyleSheet(QStringLiteral("color: #008000;"));
    auto* countLayout = row(countPanel);
    countLayout->setContentsMargins(0, 0, 6, 0);
    countLayout->addWidget(Lbl_RecordCount);
    bottom->addWidget(countPanel);
    layout->addWidget(Pnl_Middle_Bottom);
}

void TFm_Main::CreateDetailPlace() {
    Pnl_Detail = panel("Pnl_Detail", Splitter2);
    Splitter2->addWidget(Pnl_Detail);
    CreateDetailPanel();
    // Index 0 is the contact panel, which takes any extra height while the detail place keeps 280.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setSizes({661 - 280, 280});
}

void TFm_Main::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(21);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1Panel0 = new QLabel(StatusBar1);
    StatusBar1Panel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    StatusBar1Panel0->setFixedWidth(400);
    StatusBar1Panel1 = new QLabel(StatusBar1);
    StatusBar1Panel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBar1Panel1->setFixedWidth(50);
    StatusBar1->addWidget(StatusBar1Panel0);
    StatusBar1->addWidget(StatusBar1Panel1);
    // Events of the bar and both labels pass through this window's eventFilter before they reach
    // those widgets.
    StatusBar1->installEventFilter(this);
    StatusBar1Panel0->installEventFilter(this);
    StatusBar1Panel1->installEventFilter(this);
    setStatusBar(StatusBar1);
}

void TFm_Main::CreateTrayIcon() {
    TrayIcon = new vm::Tray(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    TrayIcon->setMenu(PM_Tray);
    connect(TrayIcon, &vm::Tray::doubleClicked, this, &TFm_Main::TrayIconDblClick);
}

// Commands run the window's handler of their name; a command whose handler is not written yet stays disabled.
void TFm_Main::ConnectCommands() {
    m_commands.connectHandlers(this);
    const auto wire = [this](QAbstractButton* button, const char* handler) {
        // indexOfSlot needs the normalized signature, such as "ToolButton2Click()". An unknown
        // name gives -1, and the button stays disabled and unwired.
        const int index = metaObject()->indexOfSlot(handler);
        button->setEnabled(index >= 0);
        if (index < 0)
            return;
        const QMetaMethod method = metaObject()->method(index);
        // The found method is captured by value and invoked on this window with no arguments on
        // each click.
        connect(button, &QAbstractButton::clicked, this, [this, method] { method.invoke(this); });
    };
    wire(SpeedButton1, "SpeedButton1Click()");
    wire(ToolButton2, "ToolButton2Click()");
    wire(BtnQuickSearch, "BtnQuickSearchClick()");
}

} // namespace client
