/*
 * A modal calendar dialog built around one diary query, which reads the whole Diary table in date
 * order when the dialog is constructed. One page shows a month grid with lunar titles; the other
 * shows a list grid bound to the same query through a DatasetModel. Adding, editing and viewing go
 * through OpenEntry. It finds the day's row, rereads the query if another client wrote one, then
 * edits or appends it and runs TFm_DiaryDetail on DS_Diary. The edit right is read once from
 * CurEditRight and decides which commands are enabled. Handlers that touch the database run inside
 * reporting.
 */
#include "client/calendar/U_Calendar.h"

#include "client/calendar/U_DiaryDetail.h"
#include "client/core/U_Common.h"
#include "platform/calendar/LunarCalendar.h"
#include "platform/calendar/MonthGrid.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/os/Clock.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace client {

// Set and cleared only by ShowCalendar, around its exec.
TFm_Calendar* Fm_Calendar = nullptr;

namespace {

// Reads every diary row with no filter by user; LocateDate and the grids work on this loaded set.
const QString DiarySql = QStringLiteral("Select * from Diary Order By DiaryDate");

QPushButton* flatButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    // Not auto-default, so focusing a title button does not make it take the Enter key.
    b->setAutoDefault(false);
    return b;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton* toolButton(const char* name, const QString& caption, QStyle::StandardPixmap glyph, QToolBar* bar) {
    // The action is owned by the bar. Handlers are connected to the action's triggered signal, not
    // to the button's click.
    auto* action = new QAction(bar->style()->standardIcon(glyph), caption, bar);
    action->setIconText(caption);
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// Runs a handler so that a database failure reaches the user once, in the general error box.
template <typename Command> void reporting(Command command) {
    // Only std::exception is caught and reported; any other exception still propagates to the
    // caller.
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

} // namespace

TFm_Calendar::TFm_Calendar(QWidget* parent, vm::Connection* connection)
    : vm::FormDialog(parent, &ApplyFontSize), m_connection(connection), m_canEdit(CurEditRight == 1) {
    setObjectName(QStringLiteral("Fm_Calendar"));
    setWindowTitle(QStringLiteral("万年历"));
    setClientSize(697, 480);

    ADOQ_Diary = new vm::Dataset(this);
    ADOQ_Diary->setObjectName(QStringLiteral("ADOQ_Diary"));
    ADOQ_Diary->setConnection(connection);
    // RecID is not stored in the table. It is filled for each row by ADOQ_DiaryCalcFields.
    ADOQ_Diary->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    connect(ADOQ_Diary, &vm::Dataset::calcFields, this, &TFm_Calendar::ADOQ_DiaryCalcFields);
    DS_Diary = new vm::DataSource(ADOQ_Diary, this);
    DS_Diary->setObjectName(QStringLiteral("DS_Diary"));
    // Without edit right nothing typed reaches the row.
    DS_Diary->setAutoEdit(m_canEdit);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(Notebook1);
    // The order matters. The calendar page becomes page 0 of the stack. CreatePopupMenu needs
    // Calendar1 to exist, and FormCreate opens the query only after the grid, the model and the
    // month grid are built.
    CreateCalendarPage();
    CreateListPage();
    CreatePopupMenu();
    FormCreate();
}

void TFm_Calendar::CreateCalendarPage() {
    PageCalendar = new QWidget(Notebook1);
    PageCalendar->setObjectName(QStringLiteral("Calendar"));
    Notebook1->addWidget(PageCalendar);
    auto* page = new QVBoxLayout(PageCalendar);
    page->setContentsMargins(9, 6, 9, 8);
    page->setSpacing(6);

    auto* title = new QHBoxLayout;
    BitBtn2 = flatButton("BitBtn2", QStringLiteral("上一年"), PageCalendar);
    BitBtn3 = flatButton("BitBtn3", QStringLiteral("上个月"), PageCalendar);
    Label1 = new QLabel(PageCalendar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Btn_NextMonth = flatButton("Btn_NextMonth", QStringLiteral("下个月"), PageCalendar);
    Btn_NextYear = flatButton("Btn_NextYear", QStringLiteral("下一年"), PageCalendar);
    title->addWidget(BitBtn2);
    title->addWidget(BitBtn3);
    title->addWidget(Label1, 1);
    title->addWidget(Btn_NextMonth);
    title->addWidget(Btn_NextYear);
    page->addLayout(title);

    // The month grid later gets its data from ADOQ_Diary's DiaryDate and Content fields, in
    // FormCreate.
    Calendar1 = new vm::MonthGrid(PageCalendar);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setAccessibleName(QStringLiteral("万年历"));
    page->addWidget(Calendar1, 0, Qt::AlignHCenter);
    page->addStretch();

    auto* bottom = new QHBoxLayout;
    BitBtn5 = button("BitBtn5", QStringLiteral("添加日记"), PageCalendar);
    BitBtn6 = button("BitBtn6", QStringLiteral("转到今天"), PageCalendar);
    BitBtn7 = button("BitBtn7", QStringLiteral("列表形式查看"), PageCalendar);
    BitBtn1 = button("BitBtn1", QStringLiteral("关闭(&C)"), PageCalendar);
    bottom->addWidget(BitBtn5);
    bottom->addWidget(BitBtn6);
    bottom->addWidget(BitBtn7);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    page->addLayout(bottom);

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_Calendar::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFm_Calendar::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFm_Calendar::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFm_Calendar::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFm_Calendar::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFm_Calendar::BitBtn7Click);
    connect(Btn_NextMonth, &QPushButton::clicked, this, &TFm_Calendar::Btn_NextMonthClick);
    connect(Btn_NextYear, &QPushButton::clicked, this, &TFm_Calendar::Btn_NextYearClick);
    connect(Calendar1, &vm::MonthGrid::changed, this, &TFm_Calendar::Calendar1Change);
    connect(Calendar1, &vm::MonthGrid::doubleClicked, this, &TFm_Calendar::Calendar1DblClick);
    // Without edit right the add button is disabled; navigation, "go to today" and switching to
    // the list stay enabled.
    BitBtn5->setEnabled(m_canEdit);
}

void TFm_Calendar::CreateListPage() {
    PageList = new QWidget(Notebook1);
    PageList->setObjectName(QStringLiteral("List"));
    Notebook1->addWidget(PageList);
    auto* page = new QVBoxLayout(PageList);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    ToolBar1 = new QToolBar(PageList);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolButton1 = toolButton("ToolButton1", QStringLiteral("添加日记(&A)"), QStyle::SP_FileIcon, ToolBar1);
    ToolButton6 = toolButton("ToolButton6", QStringLiteral("删除日记(&D)"), QStyle::SP_DialogDiscardButton, ToolBar1);
    ToolButton2 =
        toolButton("ToolButton2", QStringLiteral("修改日记(&E)"), QStyle::SP_FileDialogDetailedView, ToolBar1);
    ToolBar1->addSeparator();
    ToolButton3 =
        toolButton("ToolButton3", QStringLiteral("日历形式查看(&T)"), QStyle::SP_FileDialogInfoView, ToolBar1);
    ToolBar1->addSeparator();
    ToolButton5 = toolButton("ToolButton5", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton, ToolBar1);
    page->addWidget(ToolBar1);

    dxDBGrid1 = new TdxDBGrid(PageList);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setAccessibleName(QStringLiteral("日记列表"));
    auto* model = new vm::DatasetModel(ADOQ_Diary, dxDBGrid1);
    dxDBGrid1->setModel(model);
    dxDBGrid1->setKeyField(QStringLiteral("DiaryID"));
    // The row number column cannot be edited, grouped or customised, because its value comes from
    // the query's row position.
    vm::GridColumn* recId = dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    recId->setCustomizable(false);
    recId->setGroupingDisabled(true);
    recId->setReadOnly(true);
    dxDBGrid1->addColumn(QStringLiteral("DiaryDate"), QStringLiteral("日期"), 90);
    dxDBGrid1->addColumn(QStringLiteral("Content"), QStringLiteral("日记内容"), 520)->setBlob(true);
    // Sorting on RecID ascending shows the rows in the query's own order, which is date order.
    dxDBGrid1->sortBy(recId, vm::GridColumn::Sort::Up);
    page->addWidget(dxDBGrid1, 1);
    // One current row for the list and the query: the list's commands work on the query's.
    // While a row is written (also while a new one is being placed, before the query says so) the grid only
    // follows: its moves then come from the query's own row changes.
    connect(dxDBGrid1, &vm::DataGrid::currentRowChanged, this, [this](int row) {
        if (ADOQ_Diary->state() != vm::Dataset::State::Browse || ADOQ_Diary->rowCount() != ADOQ_Diary->recordCount())
            return;
        // The grid row is 0-based and recNo is 1-based: grid row 4 is record 5. The query moves
        // only when the two differ, so an echo from the query's own move does nothing.
        if (row >= 0 && row < ADOQ_Diary->recordCount() && row + 1 != ADOQ_Diary->recNo())
            reporting([&] { ADOQ_Diary->setRecNo(row + 1); });
    });
    // This is the opposite direction: when the query's row changes, the grid's current row
    // follows.
    connect(model, &vm::DatasetModel::currentRowChanged, dxDBGrid1, &vm::DataGrid::setCurrentSourceRow);

    connect(ToolButton1->defaultAction(), &QAction::triggered, this, &TFm_Calendar::ToolButton1Click);
    connect(ToolButton2->defaultAction(), &QAction::triggered, this, &TFm_Calendar::ToolButton2Click);
    connect(ToolButton3->defaultAction(), &QAction::triggered, this, &TFm_Calendar::ToolButton3Click);
    connect(ToolButton5->defaultAction(), &QAction::triggered, this, &TFm_Calendar::ToolButton5Click);
    connect(ToolButton6->defaultAction(), &QAction::triggered, this, &TFm_Calendar::ToolButton6Click);
    // Without edit right, only the add, edit and delete commands are disabled; switching views and
    // exiting stay available.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton6})
        b->setEnabled(m_canEdit);
}

void TFm_Calendar::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates a popup item, names it and connects its triggered signal to the given handler.
    const auto item = [this](const char* name, const QString& caption, void (TFm_Calendar::*handler)()) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N1 = item("N1", QStringLiteral("上一年"), &TFm_Calendar::N1Click);
    N2 = item("N2", QStringLiteral("下一年"), &TFm_Calendar::N2Click);
    N3 = item("N3", QStringLiteral("上个月"), &TFm_Calendar::N3Click);
    N4 = item("N4", QStringLiteral("下个月"), &TFm_Calendar::N4Click);
    PopupMenu1->addSeparator();
    N6 = item("N6", QStringLiteral("添加日记"), &TFm_Calendar::N6Click);
    N6->setEnabled(m_canEdit);
    // The menu opens where the month grid was right-clicked; the grid-local point is mapped to
    // screen coordinates.
    Calendar1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Calendar1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Calendar1->mapToGlobal(pos)); });
}

void TFm_Calendar::FormCreate() {
    ADOQ_Diary->setSql(DiarySql);
    ADOQ_Diary->open();
    Calendar1->setDataset(ADOQ_Diary, QStringLiteral("DiaryDate"), QStringLiteral("Content"));
    // Calendar1Change is called directly afterwards, so the title is filled for today when the
    // dialog opens.
    Calendar1->setDate(vm::Clock::today());
    Calendar1Change();
}

void TFm_Calendar::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // FormShow runs only on the first show. Showing the dialog again keeps whichever page is
    // current.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_Calendar::FormShow() {
    ApplyGridColors(dxDBGrid1);
    Notebook1->setCurrentWidget(PageCalendar);
}

void TFm_Calendar::Calendar1Change() {
    const QDate date = Calendar1->date();
    const QString lunar = vm::lunar::fullName(date);
    const QString longDate = vm::DateFormats::formatLongDate(date);
    // Outside the lunar table the long date stands alone.
    Label1->setText(lunar.isEmpty() ? longDate : longDate + QLatin1Char(' ') + lunar);
}

void TFm_Calendar::ADOQ_DiaryCalcFields(vm::Dataset* dataset) {
    // The row number becomes RecID, so record 3 shows 3. A negative recNo gives 1.
    const int recNo = dataset->recNo();
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(recNo < 0 ? 1 : recNo);
}

void TFm_Calendar::BitBtn1Click() {
    close();
}

void TFm_Calendar::ToolButton5Click() {
    close();
}

void TFm_Calendar::BitBtn2Click() {
    Calendar1->prevYear();
    // Moving back from 2099 to 2098 or earlier enables the forward buttons again.
    if (Calendar1->year() <= LastButtonYear - 1) {
        Btn_NextMonth->setEnabled(true);
        Btn_NextYear->setEnabled(true);
    }
}

void TFm_Calendar::BitBtn3Click() {
    Calendar1->prevMonth();
    if (Calendar1->year() <= LastButtonYear - 1) {
        Btn_NextMonth->setEnabled(true);
        Btn_NextYear->setEnabled(true);
    }
}

void TFm_Calendar::Btn_NextMonthClick() {
    Calendar1->nextMonth();
    // Reaching LastButtonYear disables both forward buttons. The popup's N2 and N4 move the grid
    // without changing these buttons.
    if (Calendar1->year() == LastButtonYear) {
        Btn_NextMonth->setEnabled(false);
        Btn_NextYear->setEnabled(false);
    }
}

void TFm_Calendar::Btn_NextYearClick() {
    Calendar1->nextYear();
    if (Calendar1->year() == LastButtonYear) {
        Btn_NextMonth->setEnabled(false);
        Btn_NextYear->setEnabled(false);
    }
}

void TFm_Calendar::N1Click() {
    Calendar1->prevYear();
}

void TFm_Calendar::N2Click() {
    Calendar1->nextYear();
}

void TFm_Calendar::N3Click() {
    Calendar1->prevMonth();
}

void TFm_Calendar::N4Click() {
    Calendar1->nextMonth();
}

void TFm_Calendar::BitBtn6Click() {
    // Jumps back to today's date.
    Calendar1->setDate(vm::Clock::today());
}

void TFm_Calendar::BitBtn7Click() {
    Notebook1->setCurrentWidget(PageList);
}

void TFm_Calendar::ToolButton3Click() {
    Notebook1->setCurrentWidget(PageCalendar);
}

void TFm_Calendar::Calendar1DblClick() {
    // A double click, BitBtn5 and N6 all open the selected day; a new entry there gets IsAlert 0.
    reporting([&] { OpenEntry(Calendar1->date(), 0); });
}

void TFm_Calendar::BitBtn5Click() {
    reporting([&] { OpenEntry(Calendar1->date(), 0); });
}

void TFm_Calendar::N6Click() {
    reporting([&] { OpenEntry(Calendar1->date(), 0); });
}

void TFm_Calendar::ToolButton1Click() {
    // Uses today rather than the selected date. The null QVariant leaves IsAlert unset on a new
    // row.
    reporting([&] { OpenEntry(vm::Clock::today(), QVariant()); });
}

void TFm_Calendar::ToolButton2Click() {
    // Edits the list's current row, which is also the query's current row.
    if (!m_canEdit || ADOQ_Diary->isEmpty())
        return;
    reporting([&] {
        ADOQ_Diary->edit();
        ShowDiaryDetail();
    });
}

void TFm_Calendar::ToolButton6Click() {
    if (!m_canEdit || ADOQ_Diary->isEmpty())
        return;
    const auto answer = vm::Dialogs::message(this, vm::Dialogs::Kind::Confirmation, QString(),
                                             QStringLiteral("您确认删除该记录吗?"), QMessageBox::Yes | QMessageBox::No);
    // Deletes the query's current row, which is the one selected in the list.
    if (answer == QMessageBox::Yes)
        reporting([&] { ADOQ_Diary->deleteRecord(); });
}

bool TFm_Calendar::LocateDate(const QDate& date) {
    const vm::Field* f = ADOQ_Diary->fieldByName(QStringLiteral("DiaryDate"));
    // Scans the loaded rows in order and stops at the first one on the date. DiaryDate may come
    // back as a date-time, a date or text, and each form is turned into a QDate. An empty query
    // returns false.
    for (int row = 0; row < ADOQ_Diary->recordCount(); ++row) {
        const QVariant v = ADOQ_Diary->valueAt(row, f->index());
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                        : v.typeId() == QMetaType::QDate   ? v.toDate()
                                                           : vm::DateFormats::parseDate(v.toString());
        if (d == date) {
            // Record numbers are 1-based, so row 0 becomes record 1.
            ADOQ_Diary->setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

bool TFm_Calendar::ExistsInDatabase(const QDate& date) {
    // A separate dataset on the same connection, so ADOQ_Diary's current row and state stay
    // untouched. The dialect's onDay matches the row by day.
    vm::Dataset probe;
    probe.setConnection(m_connection);
    probe.setSql(QStringLiteral("Select DiaryID from Diary Where %1")
                     .arg(m_connection->dialect().onDay(QStringLiteral("DiaryDate"), QStringLiteral(":Day"))));
    probe.setParameter(QStringLiteral("Day"), date);
    probe.open();
    return !probe.isEmpty();
}

void TFm_Calendar::OpenEntry(const QDate& date, const QVariant& newIsAlert) {
    bool found = LocateDate(date);
    // The database is asked only when the loaded rows have no entry for that day.
    if (!found && ExistsInDatabase(date)) {
        // Written by another client since the calendar opened: read the diary again and edit that entry.
        ADOQ_Diary->close();
        ADOQ_Diary->open();
        found = LocateDate(date);
    }
    // Without edit right an existing entry is only shown and nothing is appended; a missing one
    // opens nothing.
    if (!m_canEdit) {
        if (found)
            ShowDiaryDetail();
        return;
    }
    if (found) {
        ADOQ_Diary->edit();
    } else {
        // A new row gets the current user, the optional IsAlert value, and the date at midnight.
        // It stays in Insert until the dialog posts or cancels it.
        ADOQ_Diary->append();
        ADOQ_Diary->fieldByName(QStringLiteral("UserNum"))->setValue(CurUserID);
        if (!newIsAlert.isNull())
            ADOQ_Diary->fieldByName(QStringLiteral("IsAlert"))->setValue(newIsAlert);
        ADOQ_Diary->fieldByName(QStringLiteral("DiaryDate"))->setValue(QDateTime(date, QTime(0, 0)));
    }
    ShowDiaryDetail();
}

void TFm_Calendar::ShowDiaryDetail() {
    // The dialog works on the row this method left in Edit or Insert; its buttons post, cancel or
    // delete that row.
    TFm_DiaryDetail dialog(this, DS_Diary, m_canEdit);
    dialog.exec();
}

void ShowCalendar(QWidget* parent, vm::Connection* connection) {
    // The dialog lives on the stack, so it is freed when exec returns; Fm_Calendar is cleared
    // right after.
    TFm_Calendar calendar(parent, connection);
    Fm_Calendar = &calendar;
    calendar.exec();
    Fm_Calendar = nullptr;
}

} // namespace client
