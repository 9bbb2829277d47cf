/*
 * The report manager dialog: report types in a tree on the left, and the stored templates of the
 * selected type, the ReportList rows, in a grid on the right. Toolbar and popup commands add,
 * design, annotate, delete, set as default and print templates. Choosing a type reopens
 * ADOQ_Report for that type. Add and design put the row into Insert or Edit, load its template
 * into ppReport1 and open the designer modally; the designer's close query then writes the layout
 * into ReportContent and posts. Printing uses ppReport1 for the list type and ppReport2, after
 * refreshing the address cards, for any other type.
 */
#include "client/reports/U_ReportDesign.h"

#include "client/core/U_Common.h"
#include "client/reports/ContactReports.h"
#include "client/reports/U_ReportDetail.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/data/Field.h"
#include "platform/data/Transaction.h"
#include "platform/os/Clock.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/report/designer/Designer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Glyphs.h"
#include "shared/TdxDBGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace client {

// Points at the dialog only while ShowReportDesign is running, and is null otherwise.
TFm_ReportDesign* Fm_ReportDesign = nullptr;

namespace {

// Runs a command and shows any standard exception in a message box; exceptions of other types
// still propagate.
template <typename Command> void reporting(Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

// The caption strip above each pane: a raised panel 22 pixels high.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setFixedHeight(22);
    return label;
}

// True while a post or cancel is pending on the dataset.
bool editing(const vm::Dataset* dataset) {
    return dataset->state() == vm::Dataset::State::Edit || dataset->state() == vm::Dataset::State::Insert;
}

} // namespace

void ShowReportDesign(QWidget* parent, const ReportDesignSources& sources) {
    // The manager has no owner; the parent only centres and keeps it above the main window.
    auto window = std::make_unique<TFm_ReportDesign>(parent, sources);
    Fm_ReportDesign = window.get();
    // The guard clears the global even if exec throws, before the unique_ptr destroys the window.
    const auto done = qScopeGuard([] { Fm_ReportDesign = nullptr; });
    window->exec();
}

TFm_ReportDesign::TFm_ReportDesign(QWidget* parent, const ReportDesignSources& sources)
    : vm::FormDialog(parent, &ApplyFontSize), m_sources(sources) {
    setObjectName(QStringLiteral("Fm_ReportDesign"));
    setWindowTitle(QStringLiteral("报表设计"));
    setClientSize(696, 480);
    setSizeable(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    ADOQ_Report = new vm::Dataset(this);
    ADOQ_Report->setObjectName(QStringLiteral("ADOQ_Report"));
    ADOQ_Report->setConnection(sources.connection);
    ADOQ_Report->setSql(QStringLiteral("Select * from ReportList"));
    // RecID is not read from the table; ADOQ_ReportCalcFields computes it for each row.
    ADOQ_Report->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    connect(ADOQ_Report, &vm::Dataset::calcFields, this, &TFm_ReportDesign::ADOQ_ReportCalcFields);
    DS_Report = new vm::DataSource(ADOQ_Report, this);
    DS_Report->setObjectName(QStringLiteral("DS_Report"));

    ppReport1 = new vm::report::Report(this);
    ppReport1->setObjectName(QStringLiteral("ppReport1"));
    // ppReport1 starts on the list pipeline and ppReport2 on the card pipeline. The designer edits
    // only ppReport1, and OpenDesigner switches that report's pipeline to suit the type.
    ppReport1->setDataPipeline(sources.listPipeline);
    ppReport2 = new vm::report::Report(this);
    ppReport2->setObjectName(QStringLiteral("ppReport2"));
    ppReport2->setDataPipeline(sources.cardPipeline);
    ppDesigner1 = new vm::report::Designer(this);
    ppDesigner1->setObjectName(QStringLiteral("ppDesigner1"));
    ppDesigner1->setCaption(QStringLiteral("报表编辑器"));
    ppDesigner1->setReport(ppReport1);
    // The designer stays open while this returns false.
    ppDesigner1->onCloseQuery = [this] { return ppDesigner1CloseQuery(); };
    // Saving from inside the designer does nothing: templates reach the database when it closes.
    ppDesigner1->onCustomSaveDoc = [] {};

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The toolbar is added to the layout before CreatePanels appends the splitter, so it sits on
    // top. The popup menu comes last because it attaches to dxDBGrid1, which CreatePanels creates.
    CreateToolBar();
    body->addWidget(ToolBar1);
    CreatePanels();
    CreatePopupMenu();

    // Selecting the first type here also opens ADOQ_Report through TVGroupChange.
    LoadReportTypes();
    ApplyFontSize(this);
}

TFm_ReportDesign::~TFm_ReportDesign() = default;

void TFm_ReportDesign::CreateToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    // The buttons keep the design's fixed size, so their captions keep its font whatever size the options choose.
    ToolBar1->setFont(font());
    // The desktop icon theme's picture of the command, else the given one.
    const auto button = [this](const char* name, const QString& caption, const char* themeName, const QIcon& glyph,
                               void (TFm_ReportDesign::*handler)()) {
        // The action carries the icon, the caption and its mnemonic; the button only displays it,
        // and triggering the action calls the handler on this dialog.
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(themeName), glyph), caption, ToolBar1);
        action->setIconText(caption);
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(85, 40);
        ToolBar1->addWidget(b);
        connect(action, &QAction::triggered, this, handler);
        return b;
    };
    // The current style's standard icons serve as the fallback pictures.
    const auto standard = [this](QStyle::StandardPixmap glyph) { return style()->standardIcon(glyph); };
    TB_Add = button("TB_Add", QStringLiteral("添加(&A)"), "document-new", standard(QStyle::SP_FileIcon),
                    &TFm_ReportDesign::TB_AddClick);
    TB_Delete = button("TB_Delete", QStringLiteral("删除(&D)"), "edit-delete", standard(QStyle::SP_DialogDiscardButton),
                       &TFm_ReportDesign::TB_DeleteClick);
    ToolBar1->addSeparator();
    ToolButton1 = button("ToolButton1", QStringLiteral("编辑报表(&M)"), "document-edit",
                         standard(QStyle::SP_FileDialogDetailedView), &TFm_ReportDesign::ToolButton1Click);
    TB_Edit = button("TB_Edit", QStringLiteral("修改备注(&E) "), "document-properties",
                     standard(QStyle::SP_FileDialogContentsView), &TFm_ReportDesign::TB_EditClick);
    ToolBar1->addSeparator();
    ToolButton3 = button("ToolButton3", QStringLiteral("设为默认"), "emblem-default",
                         standard(QStyle::SP_DialogApplyButton), &TFm_ReportDesign::ToolButton3Click);
    ToolBar1->addSeparator();
    TB_Print = button("TB_Print", QStringLiteral("打印(&P)"), "document-print", vm::printerGlyph(),
                      &TFm_ReportDesign::TB_PrintClick);
    ToolBar1->addSeparator();
    TB_Exit = button("TB_Exit", QStringLiteral("关闭(&C)"), "window-close", standard(QStyle::SP_DialogCloseButton),
                     &TFm_ReportDesign::TB_ExitClick);
}

void TFm_ReportDesign::CreatePanels() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    layout()->addWidget(splitter);

    auto* left = new QWidget(splitter);
    left->setMinimumWidth(100);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(heading(QStringLiteral("报表类型"), left));
    TVGroup = new QTreeWidget(left);
    TVGroup->setObjectName(QStringLiteral("TVGroup"));
    TVGroup->setHeaderHidden(true);
    TVGroup->setFrameShape(QFrame::NoFrame);
    TVGroup->setIndentation(19);
    TVGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A right click selects its node.
    TVGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TVGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Moving the current item reloads the list through currentItemChanged; the tree itself
        // shows no menu.
        if (QTreeWidgetItem* node = TVGroup->itemAt(pos))
            TVGroup->setCurrentItem(node);
    });
    leftLayout->addWidget(TVGroup);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(heading(QStringLiteral("报表列表"), right));
    dxDBGrid1 = new TdxDBGrid(right);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    auto* model = new vm::DatasetModel(ADOQ_Report, dxDBGrid1);
    dxDBGrid1->setModel(model);
    dxDBGrid1->setKeyField(QStringLiteral("ReportID"));
    dxDBGrid1->setNotShowSysMenu(false);
    dxDBGrid1->setDisCount(false);
    dxDBGrid1->setShowRecorderSum(false);
    const auto column = [this](const char* field, const QString& caption, int width) {
        vm::GridColumn* c = dxDBGrid1->addColumn(QString::fromLatin1(field), caption, width);
        // The columns show; the commands write.
        c->setReadOnly(true);
        return c;
    };
    column("RecID", QStringLiteral("序号"), 60)->setVisible(false);
    column("ReportName", QStringLiteral("报表名称"), 120);
    column("AddDate", QStringLiteral("填加日期"), 80);
    // Stored 1 shows as checked and 0 as unchecked.
    column("IsDefault", QStringLiteral("是否默认"), 80)->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    column("Remark", QStringLiteral("备注"), 200);
    column("ReportContent", QString(), 64)->setVisible(false);
    column("ReportFilePath", QString(), 64)->setVisible(false);
    column("ReportTypeID", QString(), 64)->setVisible(false);
    column("ReportID", QString(), 64)->setVisible(false);
    rightLayout->addWidget(dxDBGrid1);
    connect(dxDBGrid1, &vm::DataGrid::currentRowChanged, this, [this](int row) {
        // While a new row is being placed the grid reports its old current row: the list stays on the new row.
        if (ADOQ_Report->state() != vm::Dataset::State::Browse || row < 0 || row >= ADOQ_Report->recordCount() ||
            row + 1 == ADOQ_Report->recNo() || ADOQ_Report->rowCount() != ADOQ_Report->recordCount())
            return;
        // Grid rows count from 0 and records from 1, so row 2 selects record 3.
        reporting([&] { ADOQ_Report->setRecNo(row + 1); });
    });
    // Moves made on the dataset, such as locate or append, carry to the grid through this
    // connection. The recNo check above stops the two connections from feeding each other.
    connect(model, &vm::DatasetModel::currentRowChanged, dxDBGrid1, &vm::DataGrid::setCurrentSourceRow);
    connect(dxDBGrid1, &vm::DataGrid::rowDoubleClicked, this, [this] { dxDBGrid1DblClick(); });

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // 149 + 547 = 696, the client width set in the constructor; extra width later goes to the
    // list.
    splitter->setSizes({149, 547});
}

void TFm_ReportDesign::CreatePopupMenu() {
    PM_Edit = new QMenu(this);
    PM_Edit->setObjectName(QStringLiteral("PM_Edit"));
    const auto item = [this](const QString& caption, void (TFm_ReportDesign::*handler)()) {
        connect(PM_Edit->addAction(caption), &QAction::triggered, this, handler);
    };
    item(QStringLiteral("添加"), &TFm_ReportDesign::TB_AddClick);
    item(QStringLiteral("删除"), &TFm_ReportDesign::TB_DeleteClick);
    PM_Edit->addSeparator();
    item(QStringLiteral("编辑报表"), &TFm_ReportDesign::ToolButton1Click);
    item(QStringLiteral("修改备注"), &TFm_ReportDesign::TB_EditClick);
    PM_Edit->addSeparator();
    item(QStringLiteral("设为默认"), &TFm_ReportDesign::ToolButton3Click);
    PM_Edit->addSeparator();
    item(QStringLiteral("打印"), &TFm_ReportDesign::TB_PrintClick);
    // The grid's right-click menu offers the same commands as the toolbar.
    dxDBGrid1->setUserPopupMenu(PM_Edit);
}

void TFm_ReportDesign::LoadReportTypes() {
    // While disconnected, clearing and refilling the tree triggers no list reloads. The guard
    // reconnects and then selects the first type, which opens its list once. An empty ReportType
    // table leaves no selection and ADOQ_Report unopened.
    disconnect(TVGroup, &QTreeWidget::currentItemChanged, this, nullptr);
    TVGroup->setUpdatesEnabled(false);
    TVGroup->clear();
    const auto after = qScopeGuard([this] {
        TVGroup->setUpdatesEnabled(true);
        connect(TVGroup, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* node) { reporting([&] { TVGroupChange(node); }); });
        if (TVGroup->topLevelItemCount() > 0)
            TVGroup->setCurrentItem(TVGroup->topLevelItem(0));
    });
    // A local query that serves only to fill the tree.
    vm::Dataset types;
    types.setConnection(m_sources.connection);
    types.setSql(QStringLiteral("Select * from ReportType "));
    types.open();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (types.first(); !types.eof(); types.next()) {
        auto* node = new QTreeWidgetItem(TVGroup, {types.fieldByName(QStringLiteral("ReportTypeName"))->asString()});
        node->setIcon(0, icon);
        // SelectedTypeID and TVGroupChange read the type ID back from the user role.
        node->setData(0, Qt::UserRole, types.fieldByName(QStringLiteral("ReportTypeID"))->value());
    }
}

QTreeWidgetItem* TFm_ReportDesign::SelectedType() const {
    return TVGroup->currentItem();
}

int TFm_ReportDesign::SelectedTypeID() const {
    const QTreeWidgetItem* node = SelectedType();
    // With no node selected the ID is 0.
    return node ? node->data(0, Qt::UserRole).toInt() : 0;
}

void TFm_ReportDesign::TVGroupChange(QTreeWidgetItem* node) {
    if (!node)
        return;
    ADOQ_Report->close();
    ADOQ_Report->setSql(QStringLiteral("Select * from ReportList Where ReportTypeID=") +
                        QString::number(node->data(0, Qt::UserRole).toInt()));
    ADOQ_Report->open();
}

void TFm_ReportDesign::ADOQ_ReportCalcFields(vm::Dataset* dataset) {
    const int recNo = dataset->recNo();
    // RecID shows the row's 1-based position; a recNo of 0 or less shows as 1.
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(recNo > 0 ? recNo : 1);
}

void TFm_ReportDesign::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // showEvent fires on every show, but m_shown lets FormShow run only on the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_ReportDesign::FormShow() {
    ApplyGridColors(dxDBGrid1);
    TrimDesignerMenu();
}

// The designer offers neither template files nor help here.
void TFm_ReportDesign::TrimDesignerMenu() {
    // Entries are found by the text of their captions, so any caption that contains none of these
    // words stays visible.
    for (QAction* top : ppDesigner1->menu()->actions()) {
        if (top->text().contains(QStringLiteral("说明")))
            top->setVisible(false);
        if (top->text().contains(QStringLiteral("文件")) && top->menu()) {
            for (QAction* item : top->menu()->actions()) {
                for (const char* word : {"新建", "打开", "保存", "另存"}) {
                    if (item->text().contains(QString::fromUtf8(word)))
                        item->setVisible(false);
                }
            }
        }
    }
}

void TFm_ReportDesign::TB_AddClick() {
    reporting([this] {
        const int typeId = SelectedTypeID();
        // The ID is read first, but without a selected type the command does nothing.
        if (!SelectedType())
            return;
        // The list type starts from listReport's layout; every other type starts from cardReport's
        // layout.
        vm::report::Report& seed = typeId == ContactListReportType ? *m_sources.listReport : *m_sources.cardReport;
        // The row stays in Insert while the designer is open; ppDesigner1CloseQuery relies on that
        // state to ask whether to keep it.
        ADOQ_Report->append();
        try {
            ADOQ_Report->fieldByName(QStringLiteral("AddDate"))->setValue(vm::Clock::now());
            ADOQ_Report->fieldByName(QStringLiteral("ReportTypeID"))->setValue(typeId);
            // The seed's layout reaches ppReport1 as a saved template, so designing it leaves the
            // seed report unchanged.
            LoadReportTemplate(*ppReport1, vm::report::ReportTemplate::save(seed));
        } catch (...) {
            ADOQ_Report->cancel();
            throw;
        }
        OpenDesigner(typeId);
    });
}

void TFm_ReportDesign::ToolButton1Click() {
    reporting([this] {
        if (ADOQ_Report->isEmpty())
            return;
        // The row enters Edit before the template loads, so the close query sees a pending edit
        // and writes the layout back.
        ADOQ_Report->edit();
        try {
            LoadReportTemplate(*ppReport1,
                               ADOQ_Report->fieldByName(QStringLiteral("ReportContent"))->value().toByteArray());
        } catch (...) {
            // Nothing may overwrite a template that cannot be read.
            ADOQ_Report->cancel();
            throw;
        }
        OpenDesigner(SelectedTypeID());
    });
}

void TFm_ReportDesign::OpenDesigner(int typeId) {
    if (typeId == ContactListReportType) {
        ppReport1->setDataPipeline(m_sources.listPipeline);
    } else {
        // When the callback is set, the cards are refilled so the designer previews the current
        // contacts.
        if (m_sources.fillAddressCards)
            m_sources.fillAddressCards();
        ppReport1->setDataPipeline(m_sources.cardPipeline);
    }
    ppDesigner1->setCaption(SelectedType()->text(0) + QStringLiteral("设计"));
    ppDesigner1->setTabsVisible(false);
    // Returns only after ppDesigner1CloseQuery has agreed to close.
    ppDesigner1->showModal(this);
}

bool TFm_ReportDesign::ppDesigner1CloseQuery() {
    // A template just added is stored only when the user wants it: No drops the new row, Cancel goes on designing.
    if (ADOQ_Report->state() == vm::Dataset::State::Insert) {
        const auto answer =
            vm::Dialogs::message(ppDesigner1->window(), vm::Dialogs::Kind::Confirmation, QString(), NewTemplateQuestion,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer != QMessageBox::Yes) {
            ADOQ_Report->cancel();
            return true;
        }
    }
    // The layout is saved for a new row and for an edited one alike; with no pending edit nothing
    // is written.
    const QByteArray bytes = vm::report::ReportTemplate::save(*ppReport1);
    if (editing(ADOQ_Report)) {
        try {
            ADOQ_Report->fieldByName(QStringLiteral("ReportContent"))->setValue(bytes);
            ADOQ_Report->post();
        } catch (const std::exception& e) {
            vm::Application::ShowException(e);
            ADOQ_Report->cancel();
        }
    }
    return true;
}

void TFm_ReportDesign::TB_EditClick() {
    reporting([this] {
        // The detail dialog opens on a non-empty list, or on a row that is being added.
        if (ADOQ_Report->isEmpty() && !editing(ADOQ_Report))
            return;
        // The dialog works through DS_Report, so it edits the current ReportList row.
        TFm_ReportDetail dialog(this, DS_Report);
        dialog.exec();
    });
}

void TFm_ReportDesign::dxDBGrid1DblClick() {
    TB_EditClick();
}

void TFm_ReportDesign::ToolButton3Click() {
    reporting([this] {
        if (ADOQ_Report->isEmpty())
            return;
        // Both values are read before the list is reopened; the ReportID is then used to find the
        // row again.
        const QVariant reportId = ADOQ_Report->fieldByName(QStringLiteral("ReportID"))->value();
        const int typeId = ADOQ_Report->fieldByName(QStringLiteral("ReportTypeID"))->value().toInt();
        {
            // Both updates share one transaction: every default of the row's type is cleared, then
            // this row is set, so it becomes the type's only default.
            vm::Transaction transaction(*m_sources.connection);
            m_sources.connection->execute(QStringLiteral("Update ReportList Set IsDefault=0 Where ReportTypeID=?"),
                                          {{QString(), typeId}});
            m_sources.connection->execute(QStringLiteral("Update ReportList Set IsDefault=1 Where ReportID=?"),
                                          {{QString(), reportId}});
            transaction.commit();
        }
        // Reopening shows the new IsDefault values, and locate returns the cursor to this report.
        ADOQ_Report->close();
        ADOQ_Report->open();
        ADOQ_Report->locate(QStringLiteral("ReportID"), {reportId});
    });
}

void TFm_ReportDesign::TB_DeleteClick() {
    reporting([this] {
        if (ADOQ_Report->isEmpty())
            return;
        const auto answer =
            vm::Dialogs::message(this, vm::Dialogs::Kind::Confirmation, QString(),
                                 QStringLiteral("您确认删除当前记录吗?"), QMessageBox::Yes | QMessageBox::No);
        // Only Yes deletes; No, or closing the box, keeps the row.
        if (answer == QMessageBox::Yes)
            ADOQ_Report->deleteRecord();
    });
}

void TFm_ReportDesign::TB_PrintClick() {
    reporting([this] {
        if (ADOQ_Report->isEmpty())
            return;
        const QByteArray bytes = ADOQ_Report->fieldByName(QStringLiteral("ReportContent"))->value().toByteArray();
        // The report is chosen by the type selected in the tree.
        if (SelectedTypeID() == ContactListReportType) {
            LoadReportTemplate(*ppReport1, bytes);
            // The pipeline is set again because designing a card template may have left ppReport1
            // on the card pipeline.
            ppReport1->setDataPipeline(m_sources.listPipeline);
            ppReport1->print(this);
        } else {
            if (m_sources.fillAddressCards)
                m_sources.fillAddressCards();
            // Every non-list type prints through ppReport2, which stays on the card pipeline set
            // in the constructor.
            LoadReportTemplate(*ppReport2, bytes);
            ppReport2->print(this);
        }
    });
}

void TFm_ReportDesign::TB_ExitClick() {
    // Closing ends exec, and then ShowReportDesign clears Fm_ReportDesign.
    close();
}

} // namespace client
