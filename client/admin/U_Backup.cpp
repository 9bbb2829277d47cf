/*
 * Builds the backup dialog and copies the local database file to the path it shows. The
 * constructor lays out a file field with a browse button and OK/Cancel, then FormCreate fills the
 * field with a dated default name under AppPath's Backup folder. OK and Enter both reach
 * BitBtn1Click through accept(): it asks before overwriting, checks the target and DataPath, makes
 * the folder and copies. The dialog closes only when no DbError came out of those steps.
 */
#include "client/admin/U_Backup.h"

#include "client/core/U_Common.h"
#include "platform/data/DbError.h"
#include "platform/data/SqliteBackup.h"
#include "platform/os/Clock.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

TFm_BackUp::TFm_BackUp(QWidget* parent) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_BackUp"));
    setWindowTitle(QStringLiteral("数据备份"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    auto* label = new QLabel(QStringLiteral("当前数据库备份为"), this);
    FileEdit = new vm::ButtonEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setMinimumWidth(420);
    label->setBuddy(FileEdit);
    layout->addWidget(label);
    layout->addWidget(FileEdit);

    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addLayout(buttonRow(Qt::AlignCenter));
    connect(FileEdit, &vm::ButtonEdit::buttonClicked, this, &TFm_BackUp::FileEditEditButtons0Click);
    FormCreate();
}

QString TFm_BackUp::DefaultBackupName(const QDate& day) {
    // The name holds only the day, so every backup made on the same day gets the same default
    // name, and the second one meets the overwrite question.
    return QStringLiteral("VmAddress") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".MDB");
}

void TFm_BackUp::FormCreate() {
    FileEdit->setText(AppPath + QStringLiteral("Backup/") + DefaultBackupName(vm::Clock::today()));
}

void TFm_BackUp::FileEditEditButtons0Click() {
    const QString name = vm::Dialogs::getSaveFileName(this, QStringLiteral("保存"), FileEdit->text(),
                                                      QStringLiteral("Access数据库(*.MDB)"));
    if (name.isEmpty())
        return;
    // A name with no suffix gets ".MDB" added, so "backup" becomes "backup.MDB". A name with any
    // suffix, such as "backup.db", is kept as typed. A cancelled picker leaves the field as it
    // was.
    FileEdit->setText(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".MDB") : name);
}

void TFm_BackUp::BitBtn1Click() {
    const QString target = FileEdit->text();
    // The overwrite question comes before the other checks. Answering no leaves the dialog open
    // with the same name.
    if (QFileInfo::exists(target) && !vm::Dialogs::confirm(this, QStringLiteral("文件名为\"") + target +
                                                                     QStringLiteral("\"的备份文件已经存在,是否覆盖?")))
        return;
    try {
        // A blank name only gets this far when no file of that name exists, and it is reported
        // through the same failure message as a copy error.
        if (target.trimmed().isEmpty())
            throw vm::DbError(QStringLiteral("未指定备份文件"));
        // An empty DataPath means there is no local file to copy.
        if (DataPath.isEmpty())
            throw vm::DbError(QStringLiteral("当前数据库不是本机的数据库文件"));
        const QFileInfo info(target);
        // One level only, as the folder picker offers existing folders anyway.
        QDir().mkdir(info.absolutePath());
        // The owner's alone unless the live file is more open: never more open than the live file.
        vm::SqliteBackup::copyDatabase(DataPath, info.absoluteFilePath());
    } catch (const vm::DbError& e) {
        // The dialog stays open after a failure, so the name can be changed and OK pressed again.
        vm::Dialogs::information(this, QStringLiteral("数据备份失败：") + e.message(), QString(), e.details());
        return;
    }
    vm::Dialogs::information(this, QStringLiteral("文件备份成功!"));
    // This calls the base class on purpose: calling accept() on this dialog would run BitBtn1Click
    // again.
    vm::FormDialog::accept();
}

void TFm_BackUp::accept() {
    BitBtn1Click();
}

void ShowBackupDialog(QWidget* parent) {
    TFm_BackUp dialog(parent);
    dialog.exec();
}

} // namespace client
