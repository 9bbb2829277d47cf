/*
 * Lists the UserInfo rows with IsValid=1 through a dataset, a data source and a grid, and routes
 * the toolbar buttons, the popup menu and a double click to three actions: add, change and remove.
 * Adding and changing put the dataset's current row in Insert or Edit state and open TFm_UserInfo
 * on the shared data source, which posts or cancels that row. Removing writes IsValid=0, posts and
 * reopens the query, so the row drops out of the list. The grid's layout is read after the dataset
 * opens and written when the dialog is destroyed. Rows whose UserType is 0 can be neither changed
 * nor removed.
 */
#include "client/admin/U_User.h"

#include "client/admin/U_UserInfo.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

// Added to the grid but always hidden; UserID is also the grid's key field.
const QString InternalColumns[] = {QStringLiteral("UserID"), QStringLiteral("PassWord"), QStringLiteral("IsValid")};

} // namespace

TFm_User::TFm_User(QWidget* parent, vm::Connection* connection) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_User"));
    setWindowTitle(QStringLiteral("员工信息"));
    setClientSize(590, 403);

    ADOQ_User = new vm::Dataset(this);
    ADOQ_User->setObjectName(QStringLiteral("ADOQ_User"));
    ADOQ_User->setConnection(connection);
    ADOQ_User->setSql(QStringLiteral("Select * from UserInfo Where IsValid=1"));
    // Filled by ADOQ_UserCalcFields from the record number and shown as "序号".
    ADOQ_User->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    connect(ADOQ_User, &vm::Dataset::calcFields, this, &TFm_User::ADOQ_UserCalcFields);
    DS_User = new vm::DataSource(ADOQ_User, this);
    DS_User->setObjectName(QStringLiteral("DS_User"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(ToolBar1);
    // The menu must exist before buildGrid, which hands PopupMenu2 to the grid.
    buildPopupMenu();
    buildGrid();
    layout->addWidget(dxDBGrid1, 1);

    // Runs after the grid is built, since it loads the layout into that grid.
    FormCreate();
}

TFm_User::~TFm_User() {
    FormDestroy();
}

QString TFm_User::LayoutFile() {
    return CfgPath + QStringLiteral("Fm_UserMainCfg.Ini");
}

QToolButton* TFm_User::toolButton(const QString& name, const QString& caption, int glyph) {
    // glyph is an int cast to QStyle::StandardPixmap; the callers pass QStyle values.
    auto* action = new QAction(QApplication::style()->standardIcon(QStyle::StandardPixmap(glyph)), caption, this);
    // The caption as it is, blanks and accelerator included (the default icon text drops both).
    action->setIconText(caption);
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    return button;
}

void TFm_User::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolButton1 = toolButton(QStringLiteral("ToolButton1"), QStringLiteral(" 添加(&A) "), QStyle::SP_FileIcon);
    ToolButton3 = toolButton(QStringLiteral("ToolButton3"), QStringLiteral("删除(&D)"), QStyle::SP_DialogDiscardButton);
    ToolButton2 =
        toolButton(QStringLiteral("ToolButton2"), QStringLiteral("修改(&E)"), QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    ToolButton5 = toolButton(QStringLiteral("ToolButton5"), QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);
    // The popup items and the double click call these same handlers, so each action has one code
    // path.
    connect(ToolButton1->defaultAction(), &QAction::triggered, this, &TFm_User::ToolButton1Click);
    connect(ToolButton3->defaultAction(), &QAction::triggered, this, &TFm_User::ToolButton3Click);
    connect(ToolButton2->defaultAction(), &QAction::triggered, this, &TFm_User::ToolButton2Click);
    connect(ToolButton5->defaultAction(), &QAction::triggered, this, &TFm_User::ToolButton5Click);
}

void TFm_User::buildPopupMenu() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N1 = PopupMenu2->addAction(QStringLiteral("添加"), this, &TFm_User::N1Click);
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu2->addAction(QStringLiteral("删除"), this, &TFm_User::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N5 = PopupMenu2->addAction(QStringLiteral("修改"), this, &TFm_User::N5Click);
    N5->setObjectName(QStringLiteral("N5"));
}

void TFm_User::buildGrid() {
    dxDBGrid1 = new TdxDBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setAccessibleName(QStringLiteral("员工信息"));
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    dxDBGrid1->addColumn(QStringLiteral("UserName"), QStringLiteral("用户名"), 160);
    dxDBGrid1->addColumn(QStringLiteral("LoginName"), QStringLiteral("登录名"), 160);
    dxDBGrid1->addColumn(QStringLiteral("EditRight"), QStringLiteral("修改权限"), 80)
        ->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    // Without captions: these columns exist only to be hidden and to serve as the key.
    for (const QString& field : InternalColumns)
        dxDBGrid1->addColumn(field);
    HideInternalColumns();
    // Columns whose grouping HideInternalColumns disabled are left out of grouping.
    dxDBGrid1->setGroupFilter([](const vm::GridColumn* column) { return !column->isGroupingDisabled(); });
    auto* model = new vm::DatasetModel(ADOQ_User, dxDBGrid1);
    dxDBGrid1->setModel(model);
    dxDBGrid1->setKeyField(QStringLiteral("UserID"));
    dxDBGrid1->setUserPopupMenu(PopupMenu2);
    // The dataset's moves select the grid's row, and the grid's row changes come back to
    // GridRowChanged; its guard stops this loop.
    connect(model, &vm::DatasetModel::currentRowChanged, dxDBGrid1, &vm::DataGrid::setCurrentSourceRow);
    connect(dxDBGrid1, &vm::DataGrid::currentRowChanged, this, &TFm_User::GridRowChanged);
    connect(dxDBGrid1, &vm::DataGrid::rowDoubleClicked, this, &TFm_User::dxDBGrid1DblClick);
}

// The key, the password and the validity are never shown, offered or grouped, whatever a layout file says.
void TFm_User::HideInternalColumns() {
    for (const QString& field : InternalColumns) {
        vm::GridColumn* column = dxDBGrid1->column(field);
        // Ungrouped first, as a loaded layout may group by the column, and a hidden grouping
        // column would still group the rows.
        if (column->isGrouped())
            dxDBGrid1->ungroup(column);
        column->setVisible(false);
        column->setCustomizable(false);
        column->setGroupingDisabled(true);
    }
}

void TFm_User::FormCreate() {
    ADOQ_User->open();
    // Loaded after open, so the layout is applied to a grid that already has its rows.
    dxDBGrid1->loadLayout(LayoutFile());
    // Again after the load, so the layout just read cannot undo the hiding done in buildGrid.
    HideInternalColumns();
}

void TFm_User::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // m_shown keeps FormShow to the first showing only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_User::FormShow() {
    ApplyGridColors(dxDBGrid1);
}

// Saved at every closing, also of a list that was only looked at.
void TFm_User::FormDestroy() {
    dxDBGrid1->saveLayout(LayoutFile());
}

void TFm_User::GridRowChanged(int sourceRow) {
    // The dataset's own move echoes back here on its row already. While a new row is being added the grid re-lays
    // its rows and reports its old current row: moving there would leave the new row's values on that row.
    if (sourceRow < 0 || !ADOQ_User->isActive() || sourceRow == ADOQ_User->currentRow() ||
        ADOQ_User->rowCount() != ADOQ_User->recordCount())
        return;
    try {
        // setRecNo counts from 1 and the grid's rows from 0: grid row 2 is record 3. A failure is
        // shown here and not passed out of the slot.
        ADOQ_User->setRecNo(sourceRow + 1);
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

void TFm_User::ADOQ_UserCalcFields(vm::Dataset* dataset) {
    const int recNo = dataset->recNo();
    // A record number under 1 is shown as 1.
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(recNo > 0 ? recNo : 1);
}

bool TFm_User::RefusedForAdministrator(const QString& text) {
    // Any UserType other than 0 passes; new rows are given 1 in ToolButton1Click.
    if (ADOQ_User->fieldByName(QStringLiteral("UserType"))->value().toInt() != 0)
        return false;
    vm::Dialogs::information(this, text);
    return true;
}

void TFm_User::ShowUserInfo() {
    // The dialog shares DS_User, so it works on ADOQ_User's current row and posts or cancels that
    // row itself.
    TFm_UserInfo dialog(this, DS_User);
    dialog.exec();
}

void TFm_User::ToolButton1Click() {
    try {
        // append leaves the new row in Insert state for TFm_UserInfo to post.
        ADOQ_User->append();
        // IsValid 1 keeps the row in this list's query; UserType 1 makes it no administrator, so
        // it can be changed and removed later.
        ADOQ_User->fieldByName(QStringLiteral("IsValid"))->setValue(1);
        ADOQ_User->fieldByName(QStringLiteral("UserType"))->setValue(1);
    } catch (const std::exception& e) {
        // Drops the half-made row only if append got as far as Insert.
        if (ADOQ_User->state() == vm::Dataset::State::Insert)
            ADOQ_User->cancel();
        vm::Application::ShowException(e);
        return;
    }
    ShowUserInfo();
}

void TFm_User::ToolButton2Click() {
    // A closed or empty dataset has no current row to change.
    if (!ADOQ_User->isActive() || ADOQ_User->isEmpty())
        return;
    if (RefusedForAdministrator(QStringLiteral("系统管理员记录不能被修改!")))
        return;
    try {
        ADOQ_User->edit();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    ShowUserInfo();
}

void TFm_User::ToolButton3Click() {
    if (!ADOQ_User->isActive() || ADOQ_User->isEmpty())
        return;
    if (RefusedForAdministrator(QStringLiteral("系统管理员记录不能被删除!")))
        return;
    if (!vm::Dialogs::confirm(this, QStringLiteral("您确认要删除当前记录吗?")))
        return;
    try {
        // Removal only marks the row: IsValid 0 takes it out of the "IsValid=1" query.
        ADOQ_User->edit();
        ADOQ_User->fieldByName(QStringLiteral("IsValid"))->setValue(0);
        ADOQ_User->post();
        // Closing and reopening runs the query again, so the marked row leaves the grid.
        ADOQ_User->close();
        ADOQ_User->open();
    } catch (const std::exception& e) {
        // If post failed the row is still in Edit; cancelling restores its IsValid.
        if (ADOQ_User->state() == vm::Dataset::State::Edit)
            ADOQ_User->cancel();
        vm::Application::ShowException(e);
    }
}

void TFm_User::ToolButton5Click() {
    // The layout is saved in the destructor, when ShowUserManager's dialog leaves scope.
    close();
}

void TFm_User::N1Click() {
    ToolButton1Click();
}

void TFm_User::N2Click() {
    ToolButton3Click();
}

void TFm_User::N5Click() {
    ToolButton2Click();
}

void TFm_User::dxDBGrid1DblClick() {
    ToolButton2Click();
}

void ShowUserManager(QWidget* parent) {
    // The command is enabled for administrators only; the list checks again.
    if (CurUserType != 0)
        return;
    // Modal on the main connection; exec returns after the dialog closes.
    TFm_User dialog(parent, DM_Main->ADOC_NSM);
    dialog.exec();
}

} // namespace client
