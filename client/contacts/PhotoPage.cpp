/*
 * Shows the contact's Pic rows as a thumbnail list beside a large view, with tool buttons to add,
 * delete and save pictures. The list is rebuilt from ADOQ_Pic whenever the dialog signals
 * childrenLoaded, and after a delete. Each item carries its PicID; selecting one locates that row
 * and fits the decoded picture into Panel2. m_shownPicId remembers the picture on show so a resize
 * can redraw it at the new size. Added pictures are checked and stored at once, and the rows of an
 * unsaved contact are handed to the dialog.
 */
#include "client/contacts/PhotoPage.h"

#include "client/contacts/PhotoImage.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/core/U_Common.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

// Built from pairs of description and pattern separated by pipes, converted by
// vm::Dialogs::qtFilter.
const QString PhotoPage::PictureFilter =
    vm::Dialogs::qtFilter(QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp|"
                                         "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|"
                                         "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp"));

namespace {

// Item data: the row key used to find the picture again, and the row's remark.
const int PicIdRole = Qt::UserRole;
const int RemarkRole = Qt::UserRole + 1;

// An icon-only button; the hint serves as both tooltip and accessible name.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QApplication::style()->standardIcon(glyph));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

template <typename Command> void reportingErrors(Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

} // namespace

PhotoPage::PhotoPage(TFm_ContactEdit* dialog, const QColor& listBackground)
    : m_dialog(dialog), ADOQ_Pic(dialog->ADOQ_Pic) {
    setObjectName(QStringLiteral("TabSheet5"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches the pixmap to whatever geometry ShowPhoto gives it.
    Image1->setScaledContents(true);
    Image1->hide();

    ToolBar3 = new QToolBar(Panel1);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setIconSize(QSize(16, 16));
    ToolButton2 = toolButton(ToolBar3, "ToolButton2", QStringLiteral("添加"), QStyle::SP_DialogOpenButton);
    ToolButton5 = toolButton(ToolBar3, "ToolButton5", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton1 = toolButton(ToolBar3, "ToolButton1", QStringLiteral("另存为"), QStyle::SP_DialogSaveButton);
    connect(ToolButton2, &QToolButton::clicked, this, &PhotoPage::ToolButton2Click);
    connect(ToolButton5, &QToolButton::clicked, this, &PhotoPage::ToolButton5Click);
    connect(ToolButton1, &QToolButton::clicked, this, &PhotoPage::ToolButton1Click);
    // Read once, at construction; the add and delete handlers check the toolbar again.
    ToolBar3->setEnabled(CurEditRight == 1);

    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addWidget(Panel2, 1);
    panel->addWidget(ToolBar3);

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("照片"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    ListView1->setFixedWidth(137);
    QPalette palette = ListView1->palette();
    if (listBackground.isValid())
        palette.setColor(QPalette::Base, listBackground);
    // The selection stays visible when the list loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(palette);
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &PhotoPage::ListView1SelectItem);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(Panel1, 1);
    row->addWidget(ListView1);

    // Errors from reloading are shown, not thrown out of the signal.
    connect(m_dialog, &TFm_ContactEdit::childrenLoaded, this, [this] { reportingErrors([this] { LoadPhotoList(); }); });
}

void PhotoPage::LoadPhotoList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Blocks selection signals while the list is rebuilt, so clearing and adding items do not
    // trigger ShowPhoto.
    const QSignalBlocker blocker(ListView1);
    ListView1->clear();
    // ImgList_Photo keeps one thumbnail per item, in item order.
    ImgList_Photo.clear();
    ListView1->setUpdatesEnabled(false);
    // With no rows the large view is emptied and m_shownPicId cleared, so a resize draws nothing.
    if (!ADOQ_Pic->isActive() || ADOQ_Pic->isEmpty()) {
        Image1->clear();
        Image1->hide();
        m_shownPicId.clear();
    }
    try {
        if (ADOQ_Pic->isActive()) {
            // Walking the rows moves the dataset's current row; ShowPhoto locates the row it needs
            // again.
            for (ADOQ_Pic->first(); !ADOQ_Pic->eof(); ADOQ_Pic->next()) {
                AddPhotoThumbnail();
            }
        }
    } catch (...) {
        ListView1->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        throw;
    }
    ListView1->setUpdatesEnabled(true);
    if (ListView1->count() > 0)
        SelectAndShow(ListView1->item(0));
    QApplication::restoreOverrideCursor();
}

void PhotoPage::AddPhotoThumbnail() {
    // Reads the current row; a picture that does not decode gives a cell with only the raised
    // frame, and its item is still added.
    const QImage picture = DecodePicture(ADOQ_Pic->fieldByName(QStringLiteral("Picture"))->asBytes(),
                                         ADOQ_Pic->fieldByName(QStringLiteral("PicType"))->asInteger());
    ImgList_Photo.append(MakePhotoThumbnail(picture));
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ImgList_Photo.last())),
                                     ADOQ_Pic->fieldByName(QStringLiteral("Title"))->asString());
    item->setData(PicIdRole, ADOQ_Pic->fieldByName(QStringLiteral("PicID"))->asString());
    item->setData(RemarkRole, ADOQ_Pic->fieldByName(QStringLiteral("Remark"))->asString());
    ListView1->addItem(item);
}

void PhotoPage::ShowPhoto(const QString& picId) {
    Image1->hide();
    // Stored before the lookup, so a later resize retries even a PicID that was not found.
    m_shownPicId = picId;
    if (picId.isEmpty() || !ADOQ_Pic->locate(QStringLiteral("PicID"), {picId}))
        return;
    const QImage picture = DecodePicture(ADOQ_Pic->fieldByName(QStringLiteral("Picture"))->asBytes(),
                                         ADOQ_Pic->fieldByName(QStringLiteral("PicType"))->asInteger());
    const QRect place = FitPictureRect(picture.size(), Panel2->size());
    // A picture that does not decode has no size and so gets an empty place; the label is cleared
    // and stays hidden.
    if (place.isEmpty()) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(picture));
    // The place is in Panel2's coordinates, Panel2 being the label's parent.
    Image1->setGeometry(place);
    Image1->show();
}

void PhotoPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Redraws only when a picture was requested, fitting it to the new size.
    if (!m_shownPicId.isEmpty())
        reportingErrors([this] { ShowPhoto(m_shownPicId); });
}

QString PhotoPage::SelectedPicId() const {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    // Only the first selected item counts.
    return selected.isEmpty() ? QString() : selected.first()->data(PicIdRole).toString();
}

void PhotoPage::SelectAndShow(QListWidgetItem* item) {
    {
        // Blocked so that the selection change does not also run ListView1SelectItem and show the
        // picture twice.
        const QSignalBlocker blocker(ListView1);
        ListView1->setCurrentItem(item);
        item->setSelected(true);
    }
    ShowPhoto(item->data(PicIdRole).toString());
}

void PhotoPage::ListView1SelectItem() {
    const QString picId = SelectedPicId();
    // A selection that has become empty keeps the last picture on show.
    if (!picId.isEmpty())
        reportingErrors([this, &picId] { ShowPhoto(picId); });
}

QString PhotoPage::RefusedTypeText(const QString& fileName) {
    return QStringLiteral("不能添加该类型的图片：%1\n可添加的图片类型：GIF、JPG、JPEG、BMP。").arg(fileName);
}

bool PhotoPage::AddPhotoFromFile(const QString& fileName) {
    const QFileInfo info(fileName);
    // "Photo.JPG" gives ".jpg" and type 2; a name without a suffix gives an empty extension and
    // type 0.
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix().toLower();
    const int picType = PicTypeOfExt(ext);
    // The checks run before any row is appended, in order type, open, read, decode; each failure
    // shows its message and stores nothing.
    if (picType == 0) {
        vm::Dialogs::warning(this, RefusedTypeText(info.fileName()));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        vm::Dialogs::error(this, QStringLiteral("无法读取文件：") + fileName + QLatin1Char('\n') + file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        vm::Dialogs::error(this, QStringLiteral("无法读取文件：") + fileName + QLatin1Char('\n') + file.errorString());
        return false;
    }
    if (DecodePicture(bytes, picType).isNull()) {
        vm::Dialogs::error(this, QStringLiteral("图片文件无法识别：") + info.fileName());
        return false;
    }
    // Once the row is appended, any failure cancels the insert and rethrows, so no half-filled row
    // is left behind.
    ADOQ_Pic->append();
    try {
        ADOQ_Pic->fieldByName(QStringLiteral("ContactManID"))->setValue(m_dialog->FContactManID);
        ADOQ_Pic->fieldByName(QStringLiteral("Title"))->setValue(info.fileName());
        ADOQ_Pic->fieldByName(QStringLiteral("FileName"))->setValue(info.fileName());
        ADOQ_Pic->fieldByName(QStringLiteral("FileExt"))->setValue(ext);
        ADOQ_Pic->fieldByName(QStringLiteral("PicType"))->setValue(picType);
        ADOQ_Pic->fieldByName(QStringLiteral("Picture"))->setValue(bytes);
        ADOQ_Pic->post();
    } catch (...) {
        ADOQ_Pic->cancel();
        throw;
    }
    // Read after the post, so the key passed is the stored row's.
    if (m_dialog->FContactManID == -1)
        m_dialog->RegisterNewChildRow(ChildTable::Pic, ADOQ_Pic->fieldByName(QStringLiteral("PicID"))->asLargeInt());
    return true;
}

void PhotoPage::ToolButton2Click() {
    if (!ToolBar3->isEnabled())
        return;
    const QString fileName = vm::Dialogs::getOpenFileName(this, QString(), QString(), PictureFilter);
    // A cancelled dialog or a path that is not a regular file does nothing.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    reportingErrors([this, &fileName] {
        if (!AddPhotoFromFile(fileName))
            return;
        // The item is built from the dataset's current row and becomes the last item, which is
        // then selected and shown.
        AddPhotoThumbnail();
        SelectAndShow(ListView1->item(ListView1->count() - 1));
    });
}

void PhotoPage::ToolButton5Click() {
    if (!ToolBar3->isEnabled())
        return;
    const QString picId = SelectedPicId();
    if (picId.isEmpty())
        return;
    if (!vm::Dialogs::confirm(this, QStringLiteral("您确信要删除该图片吗？")))
        return;
    reportingErrors([this, &picId] {
        // A PicID that is no longer found skips the delete; the list is reloaded either way and
        // its first item selected.
        if (ADOQ_Pic->locate(QStringLiteral("PicID"), {picId}))
            ADOQ_Pic->deleteRecord();
        LoadPhotoList();
    });
}

void PhotoPage::ToolButton1Click() {
    const QString picId = SelectedPicId();
    if (picId.isEmpty())
        return;
    reportingErrors([this, &picId] {
        // The row must be current, since its FileName suggests the target and its Picture is what
        // gets written.
        if (!ADOQ_Pic->locate(QStringLiteral("PicID"), {picId}))
            return;
        const QString target =
            vm::Dialogs::getSaveFileName(this, QString(), ADOQ_Pic->fieldByName(QStringLiteral("FileName"))->asString(),
                                         QString(), nullptr, vm::Dialogs::Overwrite::Replace);
        if (target.isEmpty())
            return;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file unchanged.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(ADOQ_Pic->fieldByName(QStringLiteral("Picture"))->asBytes()) < 0 || !file.commit()) {
            vm::Dialogs::error(this,
                               QStringLiteral("无法写入文件：") + target + QLatin1Char('\n') + file.errorString());
            return;
        }
        vm::Dialogs::information(this, QStringLiteral("图片保存完毕!"));
    });
}

} // namespace client
