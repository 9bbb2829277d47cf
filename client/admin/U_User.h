#pragma once

#include "platform/ui/FormDialog.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TdxDBGrid;

namespace vm {
class Connection;
class Dataset;
class DataSource;
} // namespace vm

namespace client {

// The list of the valid users: administrators add, change and remove them. Removal only marks a row invalid.
class TFm_User : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_User(QWidget* parent, vm::Connection* connection);
    ~TFm_User() override;

    // The grid's layout file: CfgPath + the window's name + "MainCfg.Ini".
    static QString LayoutFile();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N5 = nullptr;
    vm::Dataset* ADOQ_User = nullptr;
    vm::DataSource* DS_User = nullptr;

public Q_SLOTS:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void N1Click();
    void N2Click();
    void N5Click();
    void dxDBGrid1DblClick();
    void ADOQ_UserCalcFields(vm::Dataset* dataset);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildGrid();
    void buildPopupMenu();
    QToolButton* toolButton(const QString& name, const QString& caption, int glyph);
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void GridRowChanged(int sourceRow);
    void HideInternalColumns();
    // The current row's UserType is 0; says so with the text given.
    bool RefusedForAdministrator(const QString& text);
    void ShowUserInfo();

    bool m_shown = false;
};

// The user list, modal, for administrators only.
void ShowUserManager(QWidget* parent);

} // namespace client
