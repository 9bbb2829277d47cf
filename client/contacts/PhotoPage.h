#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;

namespace vm {
class Dataset;
}

namespace client {

class TFm_ContactEdit;

// The page "照片" of the contact dialog: the contact's Pic rows as 80 by 80 thumbnails on the right and the
// selected one in the preview. Every change goes to the database at once; rows stored for a new contact are
// handed to the dialog, which gives them the contact's key or removes them.
class PhotoPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPage(TFm_ContactEdit* dialog, const QColor& listBackground);

    QListWidget* ListView1 = nullptr;
    QList<QImage> ImgList_Photo;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QToolButton* ToolButton2 = nullptr; // add
    QToolButton* ToolButton5 = nullptr; // delete
    QToolButton* ToolButton1 = nullptr; // save as

    // The picture dialog's filter.
    static const QString PictureFilter;
    // What a file of a type not stored is refused with: it names the types that are taken.
    static QString RefusedTypeText(const QString& fileName);

    void LoadPhotoList();
    void AddPhotoThumbnail();
    void ShowPhoto(const QString& picId);
    // True when a row was added; a file that is not one of the four picture types, or does not decode, adds none.
    bool AddPhotoFromFile(const QString& fileName);

public Q_SLOTS:
    void ListView1SelectItem();
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString SelectedPicId() const;
    void SelectAndShow(QListWidgetItem* item);

    TFm_ContactEdit* m_dialog;
    vm::Dataset* ADOQ_Pic;
    QString m_shownPicId;
};

} // namespace client
