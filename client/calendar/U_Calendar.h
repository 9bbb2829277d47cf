#pragma once

#include "platform/ui/FormDialog.h"

#include <QDate>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TdxDBGrid;

namespace vm {
class Connection;
class Dataset;
class DataSource;
class MonthGrid;
} // namespace vm

namespace client {

// "万年历": the month grid with lunar dates and the diary of the whole database, as a grid or as a list.
class TFm_Calendar : public vm::FormDialog {
    Q_OBJECT
public:
    // The last year the forward buttons move into.
    static constexpr int LastButtonYear = 2099;

    TFm_Calendar(QWidget* parent, vm::Connection* connection);

    QStackedWidget* Notebook1 = nullptr;
    // Page "Calendar".
    QWidget* PageCalendar = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Btn_NextMonth = nullptr;
    QPushButton* Btn_NextYear = nullptr;
    vm::MonthGrid* Calendar1 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // Page "List".
    QWidget* PageList = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    // The month grid's popup menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;

    vm::Dataset* ADOQ_Diary = nullptr;
    vm::DataSource* DS_Diary = nullptr;

public Q_SLOTS:
    void Calendar1Change();
    void Calendar1DblClick();
    void ADOQ_DiaryCalcFields(vm::Dataset* dataset);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void Btn_NextMonthClick();
    void Btn_NextYearClick();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N6Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void CreateCalendarPage();
    void CreateListPage();
    void CreatePopupMenu();

    // Puts the diary on the entry of the date: the row found (in the list or, written meanwhile by another
    // client, in the database) is edited, otherwise a new one is appended; then the diary dialog runs.
    void OpenEntry(const QDate& date, const QVariant& newIsAlert);
    bool LocateDate(const QDate& date);
    bool ExistsInDatabase(const QDate& date);
    void ShowDiaryDetail();

    vm::Connection* m_connection;
    bool m_canEdit;
    bool m_shown = false;
};

// The calendar while it is open, else nullptr.
extern TFm_Calendar* Fm_Calendar;

// Opens the calendar modally over the parent and frees it when it closes.
void ShowCalendar(QWidget* parent, vm::Connection* connection);

} // namespace client
