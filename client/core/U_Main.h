#pragma once

#include <QMainWindow>

namespace client {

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

public Q_SLOTS:
    void TB_ExitClick();
    void M_ExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& appPath);
    void FormShow();
    bool FormCloseQuery();
    void FormDestroy();
    void CreateDefaultGroups();
    void RequestEnd();

    // Steps of the start-up that the main window's layout, the contact grid, the group tree, the detail panel and
    // the reminders fill in.
    void ApplyStyle();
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
    void DetachGroupChanging();
    void RunGroupChanging();
    void ApplyEditMouseHandlers(bool canEdit);

    bool m_shownOnce = false;
    bool m_endRequested = false;
};

// The main window of the run; set by the start-up.
extern TFm_Main* Fm_Main;

} // namespace client
