#pragma once

#include "platform/ui/FormDialog.h"

#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace client {

// The compose window: recipients, subject, a plain-text body and file attachments, sent through the mail account.
class TFm_SendMail : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_SendMail(QWidget* parent);

    QToolBar* ToolBar1 = nullptr;
    QAction* TB_Send = nullptr;
    QAction* TB_Save = nullptr; // always disabled
    QAction* TB_Attach = nullptr;
    QAction* TB_SmtpSet = nullptr;
    QAction* TB_Exit = nullptr;
    QToolButton* Btn_Recipients = nullptr;
    QPlainTextEdit* M_MailAddress = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edt_Subject = nullptr;
    QPlainTextEdit* M_Body = nullptr;
    QListWidget* ListView1 = nullptr; // hidden while empty; the full path and size text ride on each item
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // 添加
    QAction* N2 = nullptr; // 删除
    QAction* N4 = nullptr; // 列表
    QAction* N5 = nullptr; // 大图标
    QAction* N6 = nullptr; // 小图标
    QAction* N8 = nullptr; // 查看
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panel2 = nullptr;

    // Item data of ListView1.
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int SizeTextRole = Qt::UserRole + 1;

    // Adds a file to the attachment list; false (nothing added) when the file does not exist.
    bool AddAttachment(const QString& path);
    QStringList AttachmentPaths() const;

public Q_SLOTS:
    void TB_SendClick();
    void TB_AttachClick();
    void TB_SmtpSetClick();
    void TB_ExitClick();
    void Btn_RecipientsClick();
    void N1Click();
    void N2Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N8Click();
    void ListView1DblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    QWidget* buildHeader();
    void buildAttachmentList();
    void buildSendingPanel();
};

// The size of a file for the attachment list: "     500B", "    2.00K", "    3.00M" (eight characters before the
// unit, leading blanks kept); "0" for a missing file.
QString AttachmentSizeText(const QString& path);

// The compose window, modal, with the recipient memo set to the addresses.
void ShowSendMail(QWidget* parent, const QString& addresses);

} // namespace client
