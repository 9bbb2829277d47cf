#pragma once

#include <QStackedWidget>
#include <QWidget>

class QAction;
class QGroupBox;
class QItemSelectionModel;
class QListView;
class QMenu;
class QModelIndex;
class QRadioButton;
class QStandardItemModel;
class QTreeView;

namespace vm {
class Dataset;
}

namespace client {

class TFm_ContactEdit;

// The attachment list: one model shown in four styles; the report style is a tree view with columns, the other
// three a list view.
class FileListView : public QStackedWidget {
    Q_OBJECT
public:
    enum class ViewStyle { List, Icon, SmallIcon, Report };
    explicit FileListView(QWidget* parent);

    QStandardItemModel* model() const { return m_model; }
    QTreeView* reportView() const { return m_report; }
    QListView* listView() const { return m_list; }
    ViewStyle viewStyle() const { return m_style; }
    void setViewStyle(ViewStyle style);
    // The row of the selected item, or -1.
    int selectedRow() const;
    void selectRow(int row);

Q_SIGNALS:
    void doubleClicked();
    void menuRequested(const QPoint& globalPos);

private:
    QStandardItemModel* m_model;
    QTreeView* m_report;
    QListView* m_list;
    QItemSelectionModel* m_selection;
    ViewStyle m_style = ViewStyle::Report;
};

// The page "附件" of the contact dialog: the contact's Accessories rows, each file kept in its row or as a copy in
// the program's folder "Accessories"; files are opened from copies written to "Tmp". Every change goes to the
// database at once; rows stored for a new contact are handed to the dialog.
class AttachmentPage : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentPage(TFm_ContactEdit* dialog);

    FileListView* LV_File = nullptr;
    QMenu* PM_File = nullptr;
    QWidget* Panel3 = nullptr;
    QRadioButton* RBSaveDB = nullptr;
    QRadioButton* RBSaveFile = nullptr;

    static const QString NameHeader;
    // The hidden sixth value of an item: its AccessoriesID.
    static constexpr int AccessoriesIdRole = Qt::UserRole + 1;

    void LoadAttachmentList();
    // AppPath + "Accessories/" + stamp + "_" + the file's base name; creates the folder.
    QString MakeAttachmentPath(const QString& fileName);
    // Writes the selected attachment to the target, replacing it; false after "读取文件出错！" was shown.
    bool ExtractAttachment(const QString& targetPath);
    // The selected row's stored content into a new file; removed again when the copy fails.
    bool ExtractToNewFile(const QString& target, QString* error);
    qint64 SelectedKey() const;
    // The AccessoriesID of the selected item, or empty.
    QString SelectedAttachmentId() const;

public Q_SLOTS:
    void MenuItem1Click(); // 添加
    void MenuItem2Click(); // 删除
    void MenuItem4Click(); // 列表
    void MenuItem5Click(); // 大图标
    void MenuItem6Click(); // 小图标
    void N9Click();        // 详细信息
    void N12Click();       // 修改备注
    void N1Click();        // 更改文件保存位置
    void N10Click();       // 保存
    void MenuItem7Click(); // 查看
    void LV_FileDblClick();
    void RBSaveDBClick();
    void RBSaveFileClick();

private:
    void FillAttachmentList();
    void CreateMenu();
    void CreatePanel3();
    bool LocateSelected();
    QString SelectedBaseName() const;
    bool CanEdit() const;
    void ShowReadError();

    TFm_ContactEdit* m_dialog;
    vm::Dataset* ADOQ_Accessories;
};

} // namespace client
