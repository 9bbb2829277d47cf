/*
 * Shows the contact's attachment rows from the dialog's ADOQ_Accessories query in a FileListView
 * and acts on the selected one through a context menu offered only with edit right. FileListView
 * stacks a tree view and a list view over one model and one selection model, so switching styles
 * keeps both the rows and the selection. A row's content lies either in the FileContent blob
 * (SavePos 1) or in a copy under AppPath + "Accessories/" named by FilePath (SavePos 2). Each
 * action first moves the query onto the selected row by AccessoriesID, and the editing actions
 * then reload the list.
 */
#include "client/contacts/AttachmentPage.h"

#include "client/contacts/AttachmentFiles.h"
#include "client/contacts/ShellIcons.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/data/BlobStream.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace client {

// Header of column 0, the column whose item carries the row's AccessoriesID.
const QString AttachmentPage::NameHeader = QStringLiteral("名称");

namespace {

const QString ReadErrorText = QStringLiteral("读取文件出错！");

// Shows any std::exception the command throws and returns normally; other exception types pass
// through. This lets a failed step be followed by the reload after it.
template <typename Command> void reportingErrors(Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

vm::Field* field(vm::Dataset* dataset, const char* name) {
    return dataset->fieldByName(QString::fromLatin1(name));
}

} // namespace

FileListView::FileListView(QWidget* parent) : QStackedWidget(parent) {
    // Five columns, in the order FillAttachmentList appends its cells: name, original size,
    // storage place, remark, creation time.
    m_model = new QStandardItemModel(0, 5, this);
    const QStringList headers = {AttachmentPage::NameHeader, QStringLiteral("原始尺寸"), QStringLiteral("保存位置"),
                                 QStringLiteral("备注"), QStringLiteral("创建时间")};
    m_model->setHorizontalHeaderLabels(headers);
    for (int c = 1; c < headers.size(); ++c)
        m_model->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
    // One selection model serves both views, so a row chosen in one is still chosen after
    // switching the style.
    m_selection = new QItemSelectionModel(m_model, this);

    m_report = new QTreeView(this);
    m_report->setObjectName(QStringLiteral("LV_FileReport"));
    m_report->setModel(m_model);
    m_report->setSelectionModel(m_selection);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->header()->setSectionsClickable(false);
    m_report->header()->setSectionsMovable(false);
    m_report->header()->setStretchLastSection(false);
    m_report->setColumnWidth(0, 150);
    m_report->setColumnWidth(1, 100);
    m_report->setColumnWidth(3, 150);
    m_report->setColumnWidth(4, 150);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("LV_FileList"));
    m_list->setModel(m_model);
    m_list->setSelectionModel(m_selection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setWrapping(true);

    // Both views get the same settings and signals, so the page handles double-clicks and menu
    // requests without knowing which view is shown.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_list)}) {
        view->setAccessibleName(QStringLiteral("附件"));
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The selection stays visible when the list loses the focus.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        view->setPalette(palette);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { emit doubleClicked(); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { emit menuRequested(view->viewport()->mapToGlobal(pos)); });
        addWidget(view);
    }
    setViewStyle(ViewStyle::Report);
}

void FileListView::setViewStyle(ViewStyle style) {
    m_style = style;
    // The report style only needs its image list reloaded; its layout is fixed in the constructor.
    if (style == ViewStyle::Report) {
        LoadShellImageList(m_report, 2);
        setCurrentWidget(m_report);
        return;
    }
    // Icon mode uses a 76 by 64 grid with wrapped captions; List runs top to bottom and SmallIcon
    // left to right, both without a grid.
    if (style == ViewStyle::Icon) {
        m_list->setViewMode(QListView::IconMode);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setGridSize(QSize(76, 64));
        m_list->setWordWrap(true);
        LoadShellImageList(m_list, 1);
    } else {
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
        m_list->setGridSize(QSize());
        m_list->setWordWrap(false);
        LoadShellImageList(m_list, 2);
    }
    // Changing the view mode resets movement and wrapping, so both are set again afterwards.
    m_list->setWrapping(true);
    m_list->setMovement(QListView::Static);
    setCurrentWidget(m_list);
}

int FileListView::selectedRow() const {
    // With whole-row selection the list holds one index per column of the selected row; any of
    // them gives the row, and an empty list gives -1.
    const QModelIndexList rows = m_selection->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FileListView::selectRow(int row) {
    const QModelIndex index = m_model->index(row, 0);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

AttachmentPage::AttachmentPage(TFm_ContactEdit* dialog) : m_dialog(dialog), ADOQ_Accessories(dialog->ADOQ_Accessories) {
    setObjectName(QStringLiteral("TabSheet6"));
    LV_File = new FileListView(this);
    LV_File->setObjectName(QStringLiteral("LV_File"));
    connect(LV_File, &FileListView::doubleClicked, this, &AttachmentPage::LV_FileDblClick);
    CreateMenu();
    connect(LV_File, &FileListView::menuRequested, this, [this](const QPoint& at) {
        if (CanEdit())
            PM_File->popup(at);
    });
    CreatePanel3();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LV_File, 1);
    layout->addWidget(Panel3);
    // The dialog has just opened the list on this statement: it is shown without being read a second time.
    connect(m_dialog, &TFm_ContactEdit::childrenLoaded, this, [this] {
        reportingErrors([this] {
            // When the query is already open on this page's statement the rows are only copied
            // into the model; otherwise the query is reopened on that statement first.
            if (ADOQ_Accessories->isActive() &&
                ADOQ_Accessories->sql() == m_dialog->ChildRowsStatement(ChildTable::Accessories))
                FillAttachmentList();
            else
                LoadAttachmentList();
        });
    });
}

void AttachmentPage::CreateMenu() {
    PM_File = new QMenu(this);
    PM_File->setObjectName(QStringLiteral("PM_File"));
    const auto item = [this](const char* name, const QString& text, void (AttachmentPage::*slot)()) {
        QAction* action = PM_File->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    item("MenuItem1", QStringLiteral("添加"), &AttachmentPage::MenuItem1Click);
    item("MenuItem2", QStringLiteral("删除"), &AttachmentPage::MenuItem2Click);
    PM_File->addSeparator();
    item("MenuItem4", QStringLiteral("列表"), &AttachmentPage::MenuItem4Click);
    item("MenuItem5", QStringLiteral("大图标"), &AttachmentPage::MenuItem5Click);
    item("MenuItem6", QStringLiteral("小图标"), &AttachmentPage::MenuItem6Click);
    item("N9", QStringLiteral("详细信息"), &AttachmentPage::N9Click);
    PM_File->addSeparator();
    item("N12", QStringLiteral("修改备注"), &AttachmentPage::N12Click);
    item("N1", QStringLiteral("更改文件保存位置"), &AttachmentPage::N1Click);
    PM_File->addSeparator();
    item("N10", QStringLiteral("保存"), &AttachmentPage::N10Click);
    item("MenuItem7", QStringLiteral("查看"), &AttachmentPage::MenuItem7Click);
}

// The mode is chosen in the settings file: the panel stays hidden, its radios only mirror the key.
void AttachmentPage::CreatePanel3() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* box = new QGroupBox(QStringLiteral("附件默认保存位置"), Panel3);
    RBSaveDB = new QRadioButton(QStringLiteral("保存在数据库中"), box);
    RBSaveDB->setObjectName(QStringLiteral("RBSaveDB"));
    RBSaveFile = new QRadioButton(QStringLiteral("保存在文件夹中"), box);
    RBSaveFile->setObjectName(QStringLiteral("RBSaveFile"));
    auto* radios = new QHBoxLayout(box);
    radios->addWidget(RBSaveDB);
    radios->addWidget(RBSaveFile);
    auto* panel = new QHBoxLayout(Panel3);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(box);
    const QString savePos = Settings::SavePos.text();
    // A value other than "1" or "2" leaves both radios unchecked, and MenuItem1Click then stores
    // in the folder, because it only checks RBSaveDB.
    RBSaveDB->setChecked(savePos == QLatin1String("1"));
    RBSaveFile->setChecked(savePos == QLatin1String("2"));
    // clicked, not toggled: presetting writes nothing.
    connect(RBSaveDB, &QRadioButton::clicked, this, &AttachmentPage::RBSaveDBClick);
    connect(RBSaveFile, &QRadioButton::clicked, this, &AttachmentPage::RBSaveFileClick);
    Panel3->hide();
}

bool AttachmentPage::CanEdit() const {
    // Only the value 1 allows editing.
    return CurEditRight == 1;
}

void AttachmentPage::LoadAttachmentList() {
    // Closing first lets the statement be replaced on an open query.
    ADOQ_Accessories->close();
    ADOQ_Accessories->setSql(m_dialog->ChildRowsStatement(ChildTable::Accessories));
    ADOQ_Accessories->open();
    FillAttachmentList();
}

void AttachmentPage::FillAttachmentList() {
    // The image lists are reloaded with the same values setViewStyle uses for the current style.
    LoadShellImageList(LV_File->reportView(), 2);
    LoadShellImageList(LV_File->listView(), LV_File->viewStyle() == FileListView::ViewStyle::Icon ? 1 : 2);
    QStandardItemModel* model = LV_File->model();
    // The model is rebuilt from nothing each time; the selection is not restored.
    model->removeRows(0, model->rowCount());
    for (ADOQ_Accessories->first(); !ADOQ_Accessories->eof(); ADOQ_Accessories->next()) {
        const QString name = field(ADOQ_Accessories, "FileName")->asString();
        auto* caption = new QStandardItem(ShellIcon(GetShellIconIndex(name)), name);
        // The key is kept on the name item, so the selected row maps back to its database row
        // wherever it sits in the model.
        caption->setData(field(ADOQ_Accessories, "AccessoriesID")->asString(), AccessoriesIdRole);
        QList<QStandardItem*> row{caption};
        for (const QString& text :
             {field(ADOQ_Accessories, "FileSize")->asString(),
              field(ADOQ_Accessories, "SavePos")->asInteger() == 1 ? QStringLiteral("数据库")
                                                                   : QStringLiteral("文件夹"),
              field(ADOQ_Accessories, "Remark")->asString(), field(ADOQ_Accessories, "CreateDate")->asString()}) {
            auto* cell = new QStandardItem(text);
            cell->setTextAlignment(Qt::AlignCenter);
            row << cell;
        }
        for (QStandardItem* cell : row)
            cell->setEditable(false);
        model->appendRow(row);
    }
}

QString AttachmentPage::SelectedAttachmentId() const {
    const int row = LV_File->selectedRow();
    return row < 0 ? QString() : LV_File->model()->item(row, 0)->data(AccessoriesIdRole).toString();
}

QString AttachmentPage::SelectedBaseName() const {
    const int row = LV_File->selectedRow();
    // The displayed name cleaned into a plain file name, with the row's key as fallback, so a name
    // of ".." gives the key.
    return row < 0 ? QString() : AttachmentBaseName(LV_File->model()->item(row, 0)->text(), SelectedAttachmentId());
}

qint64 AttachmentPage::SelectedKey() const {
    // toLongLong gives 0 for an empty or non-numeric id.
    return SelectedAttachmentId().toLongLong();
}

bool AttachmentPage::ExtractToNewFile(const QString& target, QString* error) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    try {
        // The blob is streamed straight into the new file; a DbError removes the partial file and
        // returns its message.
        vm::readBlob(*ADOQ_Accessories->connection(), QStringLiteral("Accessories"), QStringLiteral("FileContent"),
                     QStringLiteral("AccessoriesID"), SelectedKey(), out);
    } catch (const vm::DbError& e) {
        *error = e.message();
        out.close();
        out.remove();
        return false;
    }
    if (out.flush()) {
        out.close();
        if (out.error() == QFileDevice::NoError)
            return true;
    }
    *error = out.errorString();
    out.close();
    out.remove();
    return false;
}

bool AttachmentPage::LocateSelected() {
    const QString id = SelectedAttachmentId();
    // Moves the query's current row to the selected attachment, which the field reads after it
    // rely on. An empty id gives false without touching the query.
    return !id.isEmpty() && ADOQ_Accessories->locate(QStringLiteral("AccessoriesID"), {id});
}

QString AttachmentPage::MakeAttachmentPath(const QString& fileName) {
    const QString folder = AppPath + QStringLiteral("Accessories/");
    QDir().mkpath(folder);
    // The stamp, "_" and the cleaned file name, with "file" as fallback, so "C:/x/report.pdf"
    // gives "<stamp>_report.pdf". Two adds of the same name within one second give the same path,
    // and the second copy then fails because CopyToNewFile refuses an existing file.
    return folder + AttachmentStamp(vm::Clock::now()) + QLatin1Char('_') +
           AttachmentBaseName(QFileInfo(fileName).fileName(), QStringLiteral("file"));
}

void AttachmentPage::ShowReadError() {
    vm::Dialogs::information(this, ReadErrorText);
}

// Writes the selected attachment to targetPath from whichever storage its row names. Any failure,
// including an unlocated row or a thrown exception, shows the one read error message and returns
// false.
bool AttachmentPage::ExtractAttachment(const QString& targetPath) {
    bool written = false;
    try {
        if (LocateSelected()) {
            if (field(ADOQ_Accessories, "SavePos")->asInteger() == 1) {
                // Straight from the database into the file, replacing it whole only once all of it is written.
                QSaveFile file(targetPath);
                // If readBlob throws, commit is never reached and the QSaveFile discards its
                // temporary file.
                if (file.open(QIODevice::WriteOnly)) {
                    vm::readBlob(*ADOQ_Accessories->connection(), QStringLiteral("Accessories"),
                                 QStringLiteral("FileContent"), QStringLiteral("AccessoriesID"), SelectedKey(), file);
                    written = file.commit();
                }
            } else {
                QByteArray bytes;
                // An empty resolved path stops before any read, so only files inside the
                // Accessories folder are copied out.
                const QString source = ResolveAttachmentPath(AppPath, field(ADOQ_Accessories, "FilePath")->asString());
                written = !source.isEmpty() && ReadWholeFile(source, &bytes, nullptr) &&
                          WriteFileReplacing(targetPath, bytes, nullptr);
            }
        }
    } catch (const std::exception&) {
        written = false;
    }
    if (!written)
        ShowReadError();
    return written;
}

void AttachmentPage::MenuItem1Click() {
    if (!CanEdit())
        return;
    const QString source = vm::Dialogs::getOpenFileName(this, QString());
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    const QDateTime now = vm::Clock::now();
    const QString name = QFileInfo(source).fileName();
    // The storage place comes from the hidden radio, which mirrors the SavePos setting.
    const bool inDatabase = RBSaveDB->isChecked();
    // The file is read piece by piece as it goes into the database or the folder, never held whole.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        vm::Dialogs::error(this, QStringLiteral("无法读取文件：") + source + QLatin1Char('\n') + input.errorString());
        return;
    }
    // Taken from the open file; it fills FileSize and bounds the blob write.
    const qint64 size = input.size();
    QString error;
    QString target;
    if (!inDatabase) {
        // The folder copy is made before the transaction, so a failed copy adds no row; the catch
        // below removes the copy when the row fails.
        target = MakeAttachmentPath(name);
        if (!CopyToNewFile(source, target, &error)) {
            vm::Dialogs::error(this, QStringLiteral("无法复制文件到：") + target + QLatin1Char('\n') + error);
            return;
        }
    }
    reportingErrors([&] {
        // The row and its content are written together or not at all.
        vm::Connection& connection = *ADOQ_Accessories->connection();
        vm::Transaction transaction(connection);
        ADOQ_Accessories->append();
        try {
            field(ADOQ_Accessories, "ContactManID")->setValue(m_dialog->FContactManID);
            field(ADOQ_Accessories, "FileName")->setValue(name);
            field(ADOQ_Accessories, "FileSize")->setValue(FileSizeText(size).trimmed());
            field(ADOQ_Accessories, "CreateDate")->setValue(now);
            if (inDatabase) {
                field(ADOQ_Accessories, "SavePos")->setValue(1);
            } else {
                field(ADOQ_Accessories, "SavePos")->setValue(2);
                field(ADOQ_Accessories, "FilePath")->setValue(AttachmentRelativePath(QFileInfo(target).fileName()));
                field(ADOQ_Accessories, "AbsoluteFilePath")->setValue(target);
            }
            ADOQ_Accessories->post();
            // The blob is written after post, using the AccessoriesID read from the posted row.
            if (inDatabase)
                vm::writeBlob(connection, QStringLiteral("Accessories"), QStringLiteral("FileContent"),
                              QStringLiteral("AccessoriesID"), field(ADOQ_Accessories, "AccessoriesID")->asLargeInt(),
                              input, size);
            transaction.commit();
        } catch (...) {
            // The appended row is dropped from the query, and rethrowing lets reportingErrors show
            // the message.
            ADOQ_Accessories->cancel();
            if (!target.isEmpty())
                QFile::remove(target);
            throw;
        }
        // Runs only after commit, so a rolled-back row is never handed to the dialog while the
        // contact is still at -1.
        if (m_dialog->FContactManID == -1)
            m_dialog->RegisterNewChildRow(ChildTable::Accessories,
                                          field(ADOQ_Accessories, "AccessoriesID")->asLargeInt());
    });
    // The list is reloaded whether or not the add succeeded.
    reportingErrors([this] { LoadAttachmentList(); });
}

void AttachmentPage::MenuItem2Click() {
    if (!CanEdit() || SelectedAttachmentId().isEmpty())
        return;
    reportingErrors([this] {
        // Locating happens before the question; the row is deleted only when the user confirms and
        // it was found.
        const bool found = LocateSelected();
        if (vm::Dialogs::confirm(this, QStringLiteral("您确认删除当前附件吗？")) && found)
            ADOQ_Accessories->deleteRecord();
    });
    reportingErrors([this] { LoadAttachmentList(); });
}

void AttachmentPage::MenuItem4Click() {
    LV_File->setViewStyle(FileListView::ViewStyle::List);
}

void AttachmentPage::MenuItem5Click() {
    LV_File->setViewStyle(FileListView::ViewStyle::Icon);
}

void AttachmentPage::MenuItem6Click() {
    LV_File->setViewStyle(FileListView::ViewStyle::SmallIcon);
}

void AttachmentPage::N9Click() {
    LV_File->setViewStyle(FileListView::ViewStyle::Report);
}

void AttachmentPage::N12Click() {
    if (!CanEdit() || SelectedAttachmentId().isEmpty())
        return;
    QString remark;
    if (AskText(this, QStringLiteral("请输入"), QStringLiteral("附件备注"), remark)) {
        reportingErrors([this, &remark] {
            if (!LocateSelected())
                return;
            ADOQ_Accessories->edit();
            try {
                // An empty remark is stored as NULL rather than an empty string.
                field(ADOQ_Accessories, "Remark")->setValue(remark.isEmpty() ? QVariant() : QVariant(remark));
                ADOQ_Accessories->post();
            } catch (...) {
                ADOQ_Accessories->cancel();
                throw;
            }
        });
    }
    // Reloads even when the input was cancelled.
    reportingErrors([this] { LoadAttachmentList(); });
}

void AttachmentPage::N1Click() {
    if (!CanEdit() || SelectedAttachmentId().isEmpty())
        return;
    reportingErrors([this] {
        if (!LocateSelected())
            return;
        vm::Connection& connection = *ADOQ_Accessories->connection();
        const qint64 key = SelectedKey();
        if (field(ADOQ_Accessories, "SavePos")->asInteger() == 1) {
            // Database to folder: the blob is first copied into a new file, and only then does one
            // transaction switch the row to SavePos 2 and clear FileContent; a failure removes the
            // new file.
            const QString target = MakeAttachmentPath(SelectedBaseName());
            QString error;
            if (!ExtractToNewFile(target, &error)) {
                vm::Dialogs::error(this, QStringLiteral("无法写入文件：") + target + QLatin1Char('\n') + error);
                return;
            }
            vm::Transaction transaction(connection);
            ADOQ_Accessories->edit();
            try {
                field(ADOQ_Accessories, "SavePos")->setValue(2);
                field(ADOQ_Accessories, "FilePath")->setValue(AttachmentRelativePath(QFileInfo(target).fileName()));
                field(ADOQ_Accessories, "AbsoluteFilePath")->setValue(target);
                ADOQ_Accessories->post();
                connection.execute(QStringLiteral("Update Accessories Set FileContent=NULL Where AccessoriesID=:ID"),
                                   {{QStringLiteral("ID"), key}});
                transaction.commit();
            } catch (...) {
                ADOQ_Accessories->cancel();
                QFile::remove(target);
                throw;
            }
        } else {
            // Folder to database: the folder copy is streamed into the blob; the file itself is
            // not deleted here and FilePath keeps its value.
            const QString source = ResolveAttachmentPath(AppPath, field(ADOQ_Accessories, "FilePath")->asString());
            QFile input(source);
            if (source.isEmpty() || !input.open(QIODevice::ReadOnly)) {
                ShowReadError();
                return;
            }
            vm::Transaction transaction(connection);
            ADOQ_Accessories->edit();
            try {
                field(ADOQ_Accessories, "SavePos")->setValue(1);
                ADOQ_Accessories->post();
                vm::writeBlob(connection, QStringLiteral("Accessories"), QStringLiteral("FileContent"),
                              QStringLiteral("AccessoriesID"), key, input, input.size());
                transaction.commit();
            } catch (...) {
                ADOQ_Accessories->cancel();
                throw;
            }
        }
    });
    reportingErrors([this] { LoadAttachmentList(); });
}

void AttachmentPage::N10Click() {
    if (SelectedAttachmentId().isEmpty())
        return;
    // The chosen path may name an existing file; ExtractAttachment replaces it whole only after a
    // complete write.
    const QString target = vm::Dialogs::getSaveFileName(this, QString(), SelectedBaseName(), QString(), nullptr,
                                                        vm::Dialogs::Overwrite::Replace);
    if (target.isEmpty())
        return;
    if (ExtractAttachment(target))
        vm::Dialogs::information(this, QStringLiteral("文件已保存到") + target);
}

void AttachmentPage::MenuItem7Click() {
    const QString id = SelectedAttachmentId();
    if (id.isEmpty())
        return;
    // Each attachment gets its own folder under Tmp named by its key, so attachments with equal
    // names do not overwrite each other's temporary copies.
    const QString folder = AppPath + QStringLiteral("Tmp/") + id + QLatin1Char('/');
    QDir().mkpath(folder);
    const QString target = folder + SelectedBaseName();
    // The file is handed to the shell only when the copy was written.
    if (ExtractAttachment(target))
        vm::Shell::openFile(target);
}

void AttachmentPage::LV_FileDblClick() {
    MenuItem7Click();
}

void AttachmentPage::RBSaveDBClick() {
    // Writes the same "1" and "2" values that CreatePanel3 reads back.
    Settings::SavePos.write(QStringLiteral("1"));
}

void AttachmentPage::RBSaveFileClick() {
    Settings::SavePos.write(QStringLiteral("2"));
}

} // namespace client
