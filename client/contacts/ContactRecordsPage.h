#pragma once

#include <QWidget>

class QToolBar;
class QToolButton;
class TdxDBGrid;

namespace vm {
class Dataset;
class DataSource;
} // namespace vm

namespace client {

class TFm_ContactEdit;

// The columns of a contact-record list, in order; the key, the owner and the customer nature are hidden and never
// offered in the column chooser. Shared by the contact dialog and the main window's detail panel.
void AddContactInfoColumns(TdxDBGrid* grid);
// Puts a record grid on a data source: key ContactID, whole rows, no editing in place.
void BindContactInfoGrid(TdxDBGrid* grid, vm::DataSource* source);

// The page "联系记录" of the contact dialog: the contact's ContactInfo rows, each added, changed or deleted in the
// database at once. Records of a contact that has no key yet are handed to the dialog, which re-homes them.
class ContactRecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactRecordsPage(TFm_ContactEdit* dialog);

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton3 = nullptr;  // "添加(&S)"
    QToolButton* ToolButton9 = nullptr;  // "修改(&M)"
    QToolButton* ToolButton14 = nullptr; // "删除(&R)"
    TdxDBGrid* dxDBGrid1 = nullptr;

    static const QString DeleteQuestion;

public Q_SLOTS:
    void ToolButton3Click();
    void ToolButton9Click();
    void ToolButton14Click();
    void ADOQ_ContactInfoCalcFields(vm::Dataset* dataset);

private:
    void OpenRecordDialog();
    void RegisterPostedRow();

    TFm_ContactEdit* m_dialog;
    vm::Dataset* ADOQ_ContactInfo;
};

} // namespace client
