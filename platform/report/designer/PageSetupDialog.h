#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace vm::report {

class Report;

// Paper, orientation, margins and columns of a report; OK writes them into the report.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(Report& report, QWidget* parent = nullptr);

    QComboBox* Paper = nullptr;
    QDoubleSpinBox* PaperWidth = nullptr;
    QDoubleSpinBox* PaperHeight = nullptr;
    QRadioButton* Portrait = nullptr;
    QRadioButton* Landscape = nullptr;
    QDoubleSpinBox* MarginLeft = nullptr;
    QDoubleSpinBox* MarginTop = nullptr;
    QDoubleSpinBox* MarginRight = nullptr;
    QDoubleSpinBox* MarginBottom = nullptr;
    QSpinBox* Columns = nullptr;
    QDoubleSpinBox* ColumnWidth = nullptr;

    void apply();

private:
    Report& m_report;
};

} // namespace vm::report
