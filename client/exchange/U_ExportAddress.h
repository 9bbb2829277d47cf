#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace vm {
class ButtonEdit;
class Dataset;
class MemData;
} // namespace vm

namespace client {

// What the Excel export takes from the main window.
struct ExportSources {
    vm::Dataset* contact = nullptr;     // ADOQ_Contact: the current list (mode 1)
    vm::Dataset* exportSet = nullptr;   // ADOQ_Export: the selected rows (mode 2)
    vm::Dataset* customField = nullptr; // ADOQ_CustomField: the captions FieldName1-20
};

// "1" gives "男", any other non-empty text "女", an empty text stays empty.
QString SexTextFromCode(const QString& text);

// The wizard that writes contacts into a new .xls workbook: the file name, then the columns.
class TFm_ExportAddress : public vm::FormDialog {
    Q_OBJECT
public:
    static inline const QString DefaultFileName = QStringLiteral("地址本");

    TFm_ExportAddress(QWidget* owner, const ExportSources& sources);

    // 1 the current list, 2 the selected rows; set before the wizard is shown.
    int FExportMode = 1;

    void AddExportField(int number, const QString& field, const QString& caption, bool selected);
    void LoadExportFields();
    QString ExportFieldName(int number) const;
    // Writes the workbook; false when nothing was written (the reason is shown or kept in Failure()).
    bool ExportToExcel();
    // The full path the name typed or picked on the first page stands for: no extension gets ".xls", no folder
    // means the documents folder.
    static QString TargetPath(const QString& typed);

    // The text of a write failure, for the opener's general error display once the wizard has closed.
    QString Failure() const { return m_failure; }
    QString WrittenPath() const { return m_written; }

    vm::MemData* dxMInnerField = nullptr;
    QLabel* Image1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QWidget* FirtStep = nullptr;
    QWidget* SecondStep = nullptr;
    QLabel* Label1 = nullptr;
    vm::ButtonEdit* MyButtonEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ListView1 = nullptr;
    QPushButton* BtnSelectAll = nullptr;
    QPushButton* BtnSelectNone = nullptr;
    QLabel* LblMsg = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* BtnPriorStep = nullptr;
    QPushButton* BtnNextStep = nullptr;
    QPushButton* BtnCancel = nullptr;

public Q_SLOTS:
    void BtnNextStepClick();
    void BtnPriorStepClick();
    void MyButtonEdit1ButtonClick();
    void BtnSelectAllClick();
    void BtnSelectNoneClick();

private:
    void CreatePicturePanel(QWidget* parent);
    void CreateFirstPage();
    void CreateSecondPage();
    void CreateButtonRow(QWidget* parent);
    void ShowPage(int page);

    ExportSources m_sources;
    QString m_picked; // the name the save dialog gave, which it has already asked about
    QString m_failure;
    QString m_written;
};

// Shows the wizard in the mode given; a write failure is thrown after it closed.
void ShowExportAddress(QWidget* owner, const ExportSources& sources, int mode);

} // namespace client
