/*
 * Declares the report designer, a QDialog whose widget pointers are public and start out null,
 * plus the file commands and band toggles that callers can invoke directly. The report is held
 * through a QPointer, so if the Report object is destroyed the pointer reads as null instead of
 * dangling. Close, reject and show are overridden so the dialog can take part in each of them. The
 * window's private state includes the template file name and the tool and band actions.
 */
#pragma once

#include "platform/report/Report.h"
#include "platform/report/designer/DesignCanvas.h"

#include <QDialog>
#include <QPointer>

#include <functional>

// Forward declarations are enough here because every use in this class is through a pointer. A
// file that dereferences one of these must include the matching Qt header.
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace vm::report {

class Report;
class ReportViewer;

// The designer's window: menus, a palette, the page, the properties of the selected component and a preview page.
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    explicit DesignerWindow(QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // Returns null once the Report object has been destroyed, because m_report is a QPointer.
    Report* report() const { return m_report; }
    void setReport(Report* report);
    void setTabsVisible(bool visible);
    bool tabsVisible() const { return m_tabsVisible; }

    // Both hooks are empty std::function objects until a caller assigns them. Invoking an empty
    // one throws std::bad_function_call, so every call site has to test them first.
    std::function<bool()> closeQuery;
    std::function<void()> customSave;

    QMenuBar* MainMenu = nullptr;
    QTabWidget* Tabs = nullptr;
    QToolBar* Palette = nullptr;
    DesignCanvas* Canvas = nullptr;
    QScrollArea* CanvasScroll = nullptr;
    QComboBox* Zoom = nullptr;
    ReportViewer* Viewer = nullptr;

    // The property panel.
    QWidget* Properties = nullptr;
    QLineEdit* PropName = nullptr;
    QPlainTextEdit* PropText = nullptr;
    QComboBox* PropField = nullptr;
    QComboBox* PropVariable = nullptr;
    QFontComboBox* PropFont = nullptr;
    QSpinBox* PropFontSize = nullptr;
    QCheckBox* PropBold = nullptr;
    QCheckBox* PropItalic = nullptr;
    QCheckBox* PropUnderline = nullptr;
    QPushButton* PropFontColor = nullptr;
    QPushButton* PropColor = nullptr;
    QComboBox* PropAlignment = nullptr;
    QCheckBox* PropWordWrap = nullptr;
    QCheckBox* PropCharWrap = nullptr;
    QCheckBox* PropShrinkToFit = nullptr;
    QCheckBox* PropAutoSize = nullptr;
    QCheckBox* PropTransparent = nullptr;
    QCheckBox* PropBlankWhenZero = nullptr;
    QLineEdit* PropDisplayFormat = nullptr;
    QDoubleSpinBox* PropLeft = nullptr;
    QDoubleSpinBox* PropTop = nullptr;
    QDoubleSpinBox* PropWidth = nullptr;
    QDoubleSpinBox* PropHeight = nullptr;
    QComboBox* PropLinePosition = nullptr;
    QDoubleSpinBox* PropLineWeight = nullptr;
    QComboBox* PropShape = nullptr;
    QPushButton* PropPicture = nullptr;
    QCheckBox* PropStretch = nullptr;

    // File commands.
    void newReport();
    void openTemplate();
    bool saveTemplate();
    bool saveTemplateAs();
    void pageSetup();
    void printPreview();
    void printReport();
    QAction* bandAction(BandKind kind) const;
    void setBandShown(BandKind kind, bool shown);

protected:
    // Close, Escape and show events pass through these overrides instead of going straight to
    // QDialog.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void createMenus();
    void createPalette();
    void createProperties();
    void updateProperties();
    void applyProperties();
    void updateBandActions();
    void saveWindowState();
    void restoreWindowState();
    bool writeTemplate(const QString& path);

    // A guarded pointer: it becomes null by itself when the Report it points to is deleted.
    QPointer<Report> m_report;
    bool m_tabsVisible = true;
    bool m_updating = false;
    QString m_fileName;
    QString m_shownFontFamily;
    QActionGroup* m_tools = nullptr;
    // Holds one slot per BandKind. The slots are zero-initialised, so a kind that has no action
    // yet reads as null.
    QAction* m_bandActions[BandKindCount] = {};
    QList<QWidget*> m_textRows;
    QFormLayout* m_form = nullptr;
};

} // namespace vm::report
