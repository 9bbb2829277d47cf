#pragma once

#include "platform/ui/FormDialog.h"

#include <functional>

class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TdxDBGrid;

namespace vm {
class Connection;
class Dataset;
class DataSource;
namespace report {
class DBPipeline;
class Designer;
class Report;
} // namespace report
} // namespace vm

namespace client {

// What the template manager uses of the main window: its reports as seeds, its pipelines as data, and the fill of
// its address-card table.
struct ReportDesignSources {
    vm::Connection* connection = nullptr;
    vm::report::Report* listReport = nullptr;
    vm::report::Report* cardReport = nullptr;
    vm::report::DBPipeline* listPipeline = nullptr;
    vm::report::DBPipeline* cardPipeline = nullptr;
    std::function<void()> fillAddressCards;
};

// The report templates: the report types on the left, the templates of the selected type on the right.
class TFm_ReportDesign : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_ReportDesign(QWidget* parent, const ReportDesignSources& sources);
    ~TFm_ReportDesign() override;

    // Asked when the designer of a template just added closes.
    inline static const QString NewTemplateQuestion = QStringLiteral("新建的报表尚未保存，是否保存？");

    QToolBar* ToolBar1 = nullptr;
    QToolButton* TB_Add = nullptr;
    QToolButton* TB_Delete = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* TB_Edit = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* TB_Print = nullptr;
    QToolButton* TB_Exit = nullptr;
    QTreeWidget* TVGroup = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    QMenu* PM_Edit = nullptr;
    vm::Dataset* ADOQ_Report = nullptr;
    vm::DataSource* DS_Report = nullptr;
    vm::report::Report* ppReport1 = nullptr;
    vm::report::Report* ppReport2 = nullptr;
    vm::report::Designer* ppDesigner1 = nullptr;

    void LoadReportTypes();
    // The report type of the selected node; 0 without one.
    int SelectedTypeID() const;

public Q_SLOTS:
    void TB_AddClick();
    void TB_DeleteClick();
    void ToolButton1Click();
    void TB_EditClick();
    void ToolButton3Click();
    void TB_PrintClick();
    void TB_ExitClick();
    void dxDBGrid1DblClick();
    void TVGroupChange(QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateToolBar();
    void CreatePanels();
    void CreatePopupMenu();
    void FormShow();
    void TrimDesignerMenu();
    void ADOQ_ReportCalcFields(vm::Dataset* dataset);
    bool ppDesigner1CloseQuery();
    void OpenDesigner(int typeId);
    QTreeWidgetItem* SelectedType() const;

    ReportDesignSources m_sources;
    bool m_shown = false;
};

// The manager of the run while it is open.
extern TFm_ReportDesign* Fm_ReportDesign;

// Shows the manager modally and frees it afterwards.
void ShowReportDesign(QWidget* parent, const ReportDesignSources& sources);

} // namespace client
