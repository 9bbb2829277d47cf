/*
 * A modal window showing a copy of the server's request log, which can be saved to a text file or
 * cleared. The caller fills M_Log and connects logCleared. Saving writes the text with CRLF line
 * ends in GBK through a QSaveFile. Clearing empties the copy and signals, so the owner can clear
 * its own log.
 */
#include "server/U_Log.h"

#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

namespace server {

TFm_Log::TFm_Log(QWidget* parent) : vm::FormDialog(parent) {
    setObjectName(QStringLiteral("Fm_Log"));
    setWindowTitle(QStringLiteral("系统日志"));
    setSizeable(true);
    setClientSize(598, 448);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar(layout);
    createMemo(layout);
}

void TFm_Log::createToolBar(QVBoxLayout* layout) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBAdd = bar->addAction(QStringLiteral("保存(&S)"));
    TBAdd->setObjectName(QStringLiteral("TBAdd"));
    TBDelete = bar->addAction(QStringLiteral("清空(&D)"));
    TBDelete->setObjectName(QStringLiteral("TBDelete"));
    bar->addSeparator();
    TBExit = bar->addAction(QStringLiteral("关闭(&C)"));
    TBExit->setObjectName(QStringLiteral("TBExit"));
    // Tool buttons drop the "&" of an action's text; given back as icon text, Alt and the letter work as in a menu.
    for (QAction* action : {TBAdd, TBDelete, TBExit})
        action->setIconText(action->text());
    layout->addWidget(bar);
    connect(TBAdd, &QAction::triggered, this, &TFm_Log::TBAddClick);
    connect(TBDelete, &QAction::triggered, this, &TFm_Log::TBDeleteClick);
    // Close just accepts the dialog: nothing in the copy needs keeping.
    connect(TBExit, &QAction::triggered, this, &QDialog::accept);
}

void TFm_Log::createMemo(QVBoxLayout* layout) {
    M_Log = new QPlainTextEdit(this);
    M_Log->setObjectName(QStringLiteral("M_Log"));
    M_Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Log->setAccessibleName(windowTitle());
    layout->addWidget(M_Log);
}

void TFm_Log::TBAddClick() {
    QString fileName = vm::Dialogs::getSaveFileName(this, QStringLiteral("保存"));
    if (fileName.isEmpty())
        return;
    // A name without an extension gets ".txt": "log" becomes "log.txt", while "log.old" is kept as
    // it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        vm::Dialogs::error(this, file.errorString());
        return;
    }
    QString text = M_Log->toPlainText();
    // The last line is ended too. An empty log gives an empty file.
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    // Done after the final newline is added, so that one becomes CRLF as well: "a\nb" is written
    // as "a\r\nb\r\n".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    file.write(vm::toGbk(text));
    if (!file.commit())
        vm::Dialogs::error(this, file.errorString());
}

void TFm_Log::TBDeleteClick() {
    M_Log->clear();
    Q_EMIT logCleared();
}

} // namespace server
