#pragma once

#include "platform/report/Report.h"
#include "platform/report/designer/DesignerWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenuBar;
class QWidget;

namespace vm::report {

// The end-user designer of a report: a modal window with a design page and a preview page. The window is made
// with the designer and lives as long as it does, so its menu can be changed before it shows.
class Designer : public QObject {
    Q_OBJECT
public:
    explicit Designer(QObject* parent = nullptr);
    ~Designer() override;

    Report* report() const { return m_report; }
    void setReport(Report* report);
    QString caption() const;
    void setCaption(const QString& caption);
    // Without tabs only the page design is offered.
    bool tabsVisible() const;
    void setTabsVisible(bool visible);
    QMenuBar* menu() const;
    DesignerWindow* window() const { return m_window; }

    // Shows the window modally and returns when it has closed.
    void showModal(QWidget* parent = nullptr);

    // Asked when the window is about to close; false keeps it open.
    std::function<bool()> onCloseQuery;
    // When set, the save command calls it instead of writing a template file.
    std::function<void()> onCustomSaveDoc;

private:
    QPointer<Report> m_report;
    QPointer<DesignerWindow> m_window;
};

} // namespace vm::report
