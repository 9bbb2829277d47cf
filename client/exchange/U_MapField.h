#pragma once

#include "platform/office/XlsReader.h"
#include "platform/ui/FormDialog.h"

#include <QDate>
#include <QHash>
#include <QVariant>

#include <functional>

class QPushButton;
class TdxDBGrid;

namespace vm {
class Dataset;
class DataSource;
class Field;
class MemData;
} // namespace vm

namespace client {

class TFm_ImportProgress;

// What the Excel import takes from the main window.
struct ExcelImportSources {
    vm::Dataset* contact = nullptr;     // ADOQ_Contact: the imported rows are appended and posted here
    vm::Dataset* group = nullptr;       // ADOQ_Group: its current row is the group selected in the tree
    vm::Dataset* customField = nullptr; // ADOQ_CustomField: the captions FieldName1-20
    // Opens ADOQ_Group again and rebuilds the tree (which selects the first group and so reloads the list).
    std::function<void()> reloadGroups;
};

// "男" 1, "女" 2, anything else -1; exact comparison.
int SexCodeFromText(const QString& text);

// The mapping of the worksheet's columns onto contact fields, and the import of its rows.
class TFm_MapField : public vm::FormDialog {
    Q_OBJECT
public:
    static inline const QString NoExcelText = QStringLiteral("您机器上未装Excel,无法读取数据");
    static inline const QString ImportFailedText = QStringLiteral("导入出错");
    // Rows between two updates of the progress window, at least.
    static constexpr int ProgressStep = 250;

    TFm_MapField(QWidget* owner, const ExcelImportSources& sources);
    ~TFm_MapField() override;

    void AddTargetField(int code, const QString& column, const QString& caption);
    QString TargetFieldName(int code) const;
    // Opens the workbook and lists the first row's cells with the targets their captions match.
    void LoadExcelColumns(const QString& path);
    int FindOrCreateGroup(const QString& name);
    // Imports the rows below the header in one transaction; false after a failure (reported).
    bool ImportRows();

    vm::MemData* dxMInnerField = nullptr;
    vm::MemData* dxMMap = nullptr;
    vm::DataSource* DSMap = nullptr;
    vm::Dataset* ADOQ_Tmp = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    bool FGroupsAdded = false;

    // The progress window of a running import (null otherwise), for tests to look at.
    TFm_ImportProgress* Progress() const { return m_progress; }

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void CreateGrid();
    void FillTargets();
    void ImportRow(int row, int selectedGroupId);
    void StoreCell(vm::Field* field, int code, int row, int column);
    int SelectedGroupID() const;

    ExcelImportSources m_sources;
    vm::XlsReader m_book;
    TFm_ImportProgress* m_progress = nullptr;
    // Target code of each worksheet column (index 0 = column 1), and its field in the contact list.
    QList<int> m_codes;
    QList<vm::Field*> m_targets;
    // Groups this run found or made, by name: the run is one transaction, so they stay what they were.
    QHash<QString, int> m_groups;
    // The contact fields every imported row sets, found once per run.
    struct RowFields {
        vm::Field* groupId = nullptr;
        vm::Field* py = nullptr;
        vm::Field* name = nullptr;
        vm::Field* addTime = nullptr;
        vm::Field* updateTime = nullptr;
    } m_row;
    // Today as AddTime and UpdateTime store it.
    struct Today {
        QVariant addTime;
        QVariant updateTime;
    } m_today;
};

// Lets the user map the columns of the workbook at path and import its rows.
void ShowExcelImport(QWidget* owner, const ExcelImportSources& sources, const QString& path);

} // namespace client
