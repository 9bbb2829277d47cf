#pragma once

#include "client/contacts/U_ContactEdit.h"
#include "client/main/CommandSet.h"
#include "client/main/ContactBatch.h"
#include "platform/grid/DataGrid.h"

#include <QMainWindow>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TdxDBGrid;
class QTreeWidgetItem;
class QAction;
class QDropEvent;

namespace vm {
class Connection;
class Dataset;
class DataSource;
class MemData;
class SkinEngine;
class DBEdit;
class Tray;
namespace report {
class DBPipeline;
class Report;
} // namespace report
} // namespace vm

namespace client {

class WabSource;

// The client's main window. This file holds its start-up, first showing and shut-down; its regions, menus and
// tool bar are built by the window's layout code.
class TFm_Main : public QMainWindow {
    Q_OBJECT
public:
    // appPath: the program folder with a trailing "/"; empty means the folder of the running program.
    explicit TFm_Main(const QString& appPath = QString(), QWidget* parent = nullptr);
    ~TFm_Main() override;

    // Connects the database and signs the user in before the event loop starts.
    void ConnectAndLogin();
    void ApplyUserRights();
    // True once start-up decided that the program ends (no user signed in).
    bool EndRequested() const { return m_endRequested; }

    // The commands enabled only for users who may change data.
    static const QStringList EditRightComponents;

    // The skin of the style (0-3, -1 for none) and the grid colours.
    void ApplyStyle(int style);
    QColor GetSkinColor(int code) const;
    // Whether a window of that class takes the skin.
    static bool sd1FormSkin(const QString& className);
    // Puts every shared dataset on the connection.
    void AttachDatasets(vm::Connection* connection);
    // The steps after the options dialog was closed from the main menu.
    void AfterOptions();

    // The menu items, tool buttons and popup menus by name, with the rights and handler state of each.
    CommandSet& Commands() { return m_commands; }

    // Layout (in drawing order).
    QMenuBar* MainMenu1 = nullptr;
    QFrame* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* TB_AddGroup1 = nullptr;
    QToolButton* TB_AddGroup2 = nullptr;
    QToolButton* TB_DeleteGroup = nullptr;
    QToolButton* TB_Add = nullptr;
    QToolButton* TB_Delete = nullptr;
    QToolButton* TB_Edit = nullptr;
    QToolButton* TB_Import = nullptr;
    QToolButton* TB_Export = nullptr;
    QToolButton* TB_Search = nullptr;
    QToolButton* TB_All = nullptr;
    QToolButton* TB_Print = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* TB_Exit = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTreeWidget* TVGroup = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel4 = nullptr;
    QLineEdit* Edt_Key = nullptr;
    QPushButton* BtnQuickSearch = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QFrame* Panel6 = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    QFrame* Pnl_Middle_Bottom = nullptr;
    QTabBar* TC = nullptr;
    QLabel* Lbl_RecordCount = nullptr;
    QFrame* Pnl_Detail = nullptr;
    // Detail panel: title bar, pages, photo.
    QFrame* Panel8 = nullptr;
    QLabel* ImgRIght = nullptr;
    QLabel* ImgDown = nullptr;
    QLabel* LblAccountTotal = nullptr;
    QTabWidget* PC1 = nullptr;
    vm::DBEdit* DBEdit1 = nullptr;
    TdxDBGrid* dxDBGrid2 = nullptr;
    QFrame* Pnl_Pic = nullptr;
    QLabel* Image1 = nullptr;
    // 1 open, 2 closed, anything else as designed; 0 until the window is first shown, so nothing loads before.
    int FDetailState = 0;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusBar1Panel0 = nullptr;
    QLabel* StatusBar1Panel1 = nullptr;

    // Popup menus.
    QMenu* PM_Edit = nullptr;
    QMenu* PM_Tree = nullptr;
    QMenu* PM_Import = nullptr;
    QMenu* PM_Export = nullptr;
    QMenu* PM_Print = nullptr;
    QMenu* PM_Search = nullptr;
    QMenu* PM_Tray = nullptr;

    // The shared datasets, all on the data module's connection.
    vm::Dataset* ADOQ_Contact = nullptr;
    vm::Dataset* ADOQ_Group = nullptr;
    // The address-book library, looked for once a run.
    std::shared_ptr<WabSource> m_wabSource;
    vm::Dataset* ADOQ_Tmp = nullptr;
    vm::Dataset* ADOQ_Exec = nullptr;
    vm::Dataset* ADOQ_CustomField = nullptr;
    vm::Dataset* ADOQ_SexDic = nullptr;
    vm::Dataset* ADOQ_Export = nullptr;
    vm::Dataset* ADOQ_ContactInfo = nullptr;
    vm::Dataset* ADOQ_Alert = nullptr;
    vm::MemData* dxM_PrintAddress = nullptr;
    vm::DataSource* DS_Contact = nullptr;
    vm::DataSource* DS_Group = nullptr;
    vm::DataSource* DS_CustomField = nullptr;
    vm::DataSource* DS_SexDic = nullptr;
    vm::DataSource* DSPrint2 = nullptr;
    vm::DataSource* DS_ContactInfo = nullptr;
    vm::DataSource* DS_PrintAddress = nullptr;
    // Printing: the list and the address cards (U_MainPrint.cpp).
    vm::report::Report* ppReport1 = nullptr;
    vm::report::Report* ppReport2 = nullptr;
    vm::report::DBPipeline* ppDBPipeline1 = nullptr;
    vm::report::DBPipeline* ppDBPipeline2 = nullptr;

    // Components without a place in the layout.
    QIcon Img_Tree;
    QTimer* Tim_Alert = nullptr;
    vm::SkinEngine* sd1 = nullptr;
    vm::Tray* TrayIcon = nullptr;

public Q_SLOTS:
    void TB_ExitClick();
    void M_ExitClick();

    void N6Click();
    void N25Click();
    void Edt_KeyKeyDown(int key);
    void ToolButton2Click();
    void N19Click();
    void N22Click();
    void Edt_KeyChange();
    void BtnQuickSearchClick();
    void TCChange(int index);
    void N_EditPYClick();
    void TB_SearchClick();
    void N_BatchUpdateCorpInfoClick();
    void WabWab1Click();
    void Wab1Click();
    void N26Click();
    void M_Help2Click();
    void N29Click();
    void N30Click();
    void M_TechSurportClick();
    void N43Click();
    void N44Click();
    void N45Click();
    void N46Click();
    void N47Click();
    void N48Click();
    void N49Click();
    void MenuItem1Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void MenuItem9Click();
    void TrayIconDblClick();
    void StatusBar1DblClick();

    // Web services: online update, about box, mobile-number lookup.
    void N_UpdateOnlineClick();
    void M_AboutClick();
    void MenuItem7Click();
    void N31Click();
    void N32Click();
    void ADOQ_ContactCalcFields(vm::Dataset* dataset);
    void ADOQ_ContactInfoCalcFields(vm::Dataset* dataset);

    // Group tree.
    void N_SameLevelClick();
    void N_ChildrenNodeClick();
    void M_RenameClick();
    void N_MoveUpClick();
    void N_MoveDownClick();
    void N_DeleteClick();
    void TB_AddGroup1Click();
    void TB_AddGroup2Click();
    void TB_DeleteGroupClick();
    void N_AddSameClick();
    void N_AddSubClick();
    void N_EditGroupNameClick();
    void M_DeleteGroupClick();
    // Contact list.
    void TB_AllClick();
    void SpeedButton1Click();
    // Contact commands.
    void TB_AddClick();
    void TB_EditClick();
    void N50Click();
    void TB_DeleteClick();
    void N9Click();
    void N_AddContactClick();
    void N_EditContactClick();
    void N_DeleteContactClick();
    void A1Click();
    void E1Click();
    void D1Click();
    void dxDBGrid1DblClick();
    // Mail.
    void M_MailCfgClick();
    void N10Click();
    void N11Click();
    // Excel import and export.
    void ExcelXls1Click();
    void TB_ImportClick();
    void Excel1Click();
    void TB_ExportClick();
    void N16Click();
    void N40Click();
    void N41Click();
    // Calendar and reminders.
    void N27Click();
    void ToolButton1Click();
    void Tim_AlertTimer();
    // Field captions.
    void N_FieldCustomClick();
    void N_CustomFieldClick();
    void N_CustomField2Click();
    void N_CustomField3Click();
    void N53Click();
    void N52Click();
    // Options, users and the password.
    void N_OptionClick();
    void MenuItem3Click();
    void M_EditPassClick();
    void N_UserInfoClick();
    // Printing and report templates.
    void TB_PrintClick();
    void N33Click();
    void N34Click();
    void N21Click();
    void N35Click();
    void N12Click();
    void N_ReportDesignClick();

public:
    // Group tree.
    void LoadGroupTree();
    void SwapGroupOrder(int first, int second);
    void MoveGroupTo(QAction* item);
    void MoveContactsTo(QAction* item);
    void MoveContactToGroup(const QVariant& contactId, int groupId);
    void MoveContactsToGroup(const QVariantList& contacts, int groupId);
    void TVGroupMouseDown(const QPoint& pos);
    void PM_TreePopup();
    void PM_EditPopup();
    bool TVGroupDragOver(QDropEvent* event);
    void TVGroupDragDrop(QDropEvent* event);
    // The decisions and moves of a drop, by what was dragged.
    bool GroupDropAccepted(QTreeWidgetItem* over) const;
    bool RowsDropAccepted(vm::DataGrid* grid) const;
    void DropGroup(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void DropContacts(QTreeWidgetItem* target);
    // Contact list.
    void TVGroupChanging(QTreeWidgetItem* node);
    void TVGroupChange(QTreeWidgetItem* node);
    void ADOQ_ContactAfterOpen();
    void dxDBGrid1CustomDrawCell(vm::DataGrid::CellPaint& cell);
    void dxDBGrid1ChangeNode(int sourceRow);
    // Contact commands: the sources of the contact dialog, which works on the list's current row.
    ContactEditSources ContactEditSourcesOf() const;
    void OpenContactEdit();
    void SelectFocusedRowOnly();
    // The selected data rows of the grid with their keys, in selection order.
    QList<ListedContact> SelectedContacts() const;
    ListedContact ContactAfterDeleting(const QList<ListedContact>& contacts) const;
    // Detail panel.
    void ApplyDetailPanelState();
    void LblAccountTotalClick();
    void LblAccountTotalMouseEnter();
    void LblAccountTotalMouseLeave();
    void DBEdit1Change();
    void ShowContactPhoto();
    // Field captions: the caption row in force for the group, and the grid's headers from it.
    void ApplyColumnCaptions(int GroupID);
    // Refills the address-card table from the contact list.
    void FillAddressCards();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& appPath);
    void FormShow();
    bool FormCloseQuery();
    void FormDestroy();
    void CreateDefaultGroups();
    void RequestEnd();

    // Regions of the window, in drawing order.
    void CreateComponents();
    void CreateDatasets();
    void DefineContactFields(vm::Dataset* dataset);
    void CreatePopupMenus();
    void CreateMainMenu();
    void CreateToolBar();
    void CreateGroupPanel();
    void CreateQuickSearchBar();
    void CreateContactPanel();
    void CreateDetailPlace();
    void CreateDetailPanel();
    void BindDetailCaptions();
    void SetDetailHeight(int height);
    void CreateStatusBar();
    void CreateTrayIcon();
    void ConnectCommands();
    void ConnectGroupTree();
    void ConnectContactList();
    void ConnectQuickSearch();
    // Loads the contacts that hold Edt_Key's text; 0 searches all groups.
    void QuickSearch(int GroupID);
    void FillMissingPinyin();
    // GroupID of ADOQ_Group's current row, 0 without rows; the quick search's group by SearchRange.
    int SelectedGroupID() const;
    int SearchRangeGroupID() const;
    void CreateContactColumns();
    void CreatePrintReports();

    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void RestoreApplication();
    void ShowHelp();
    void RunAccessory(const QString& windowsName, const QString& failure);
    void OpenProductPage(int index);

    // Steps of the start-up that the main window's layout, the contact grid, the group tree, the detail panel and
    // the reminders fill in.
    void ApplyTrayHint();
    void LoadContactGridLayout();
    void SaveContactGridLayout();
    void ActivateTrayIcon();
    void ApplyContactGridColors();
    void LoadCustomFieldCaptions();
    void ReopenSexQuery();
    void BuildGroupTree();
    void ShowLoginTime();
    void ApplyGroupCaptions();
    void StartReminderTimer();
    void ApplyDetailState(int state);
    void ApplyCustomTabVisibility();
    void DetachGroupChanging();
    void RunGroupChanging();
    void ApplyEditMouseHandlers(bool canEdit);

    // Group tree helpers.
    vm::Connection& GroupConnection() const;
    QMenu* MoveMenu(const QString& name);
    void AttachGroupChange();
    void TVGroupSelectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void ReopenGroups();
    void AddGroupNode(QTreeWidgetItem* parentNode, int parentGroupId);

    CommandSet m_commands;
    bool m_shownOnce = false;
    bool m_endRequested = false;
    bool m_wasMinimized = false;
};

// The main window of the run; set by the start-up.
extern TFm_Main* Fm_Main;

} // namespace client
