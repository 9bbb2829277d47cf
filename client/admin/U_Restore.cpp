#include "client/admin/U_Restore.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "platform/data/SqliteBackup.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/UnZip.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>

namespace client {

namespace {

const QStringList SystemTables = {QStringLiteral("ContactManInfo"), QStringLiteral("ContactGroup"),
                                  QStringLiteral("UserInfo")};

// "VmAddress" + n + ".MDB" beside the program, n from 0 to 999, never a name already taken.
QString SetAsideName() {
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const QString name = AppPath + QStringLiteral("VmAddress") +
                             QString::number(QRandomGenerator::global()->bounded(1000)) + QStringLiteral(".MDB");
        if (!QFileInfo::exists(name))
            return name;
    }
    throw vm::DbError(QStringLiteral("程序目录下已有1000个VmAddress*.MDB文件，无法保存原数据库"));
}

// Throws when the first bytes of an archive's entry of `size` bytes are no SQLite database of that size.
void RefuseWhatIsNoDatabase(const QByteArray& head, qint64 size) {
    const QString reason = vm::SqliteBackup::checkHeader(head, size);
    if (!reason.isEmpty())
        throw vm::DbError(QStringLiteral("不是本系统的数据库（") + reason + QStringLiteral("）"));
}

} // namespace

qint64 RestoreSizeLimit(qint64 freeBytes, qint64 currentSize) {
    return qMax<qint64>(0, (freeBytes - currentSize) / 2);
}

TFm_Restore::TFm_Restore(QWidget* parent, std::function<void()> signInAgain)
    : vm::FormDialog(parent, ApplyFontSize), m_signInAgain(std::move(signInAgain)) {
    setObjectName(QStringLiteral("Fm_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("选择备份文件"), this);
    FileEdit = new vm::ButtonEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setMinimumWidth(360);
    label->setBuddy(FileEdit);
    LblDir = new QLabel(this);
    LblDir->setObjectName(QStringLiteral("LblDir"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedHeight(140);
    LblDir->setBuddy(ListBox1);
    layout->addWidget(label);
    layout->addWidget(FileEdit);
    layout->addWidget(LblDir);
    layout->addWidget(ListBox1);

    createButtons(QStringLiteral("恢复(&R)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addLayout(buttonRow(Qt::AlignCenter));
    connect(FileEdit, &vm::ButtonEdit::buttonClicked, this, &TFm_Restore::FileEditEditButtons0Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFm_Restore::ListBox1DblClick);
    FormCreate();
}

void TFm_Restore::FormCreate() {
    const QString folder = AppPath + QStringLiteral("Backup");
    LblDir->setText(QStringLiteral("\"") + folder + QStringLiteral("\"下的备份文件:"));
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.MDB")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        ListBox1->addItem(folder + QLatin1Char('/') + name);
}

void TFm_Restore::FileEditEditButtons0Click() {
    const QString name = vm::Dialogs::getOpenFileName(this, QStringLiteral("打开"), AppPath + QStringLiteral("Backup"),
                                                      QStringLiteral("Access数据库(*.MDB *.zip)"));
    if (!name.isEmpty())
        FileEdit->setText(name);
}

void TFm_Restore::ListBox1DblClick() {
    if (QListWidgetItem* item = ListBox1->currentItem())
        FileEdit->setText(item->text());
}

QString TFm_Restore::CheckedCopy(const QString& chosen) {
    const QString work = AppPath + QStringLiteral("Temp/");
    QString source = chosen;
    if (QFileInfo(chosen).suffix().toLower() == QLatin1String("zip")) {
        // Only the database is taken out of the archive, with a size the disk can hold: its checked copy, the
        // set-aside copy of the database it replaces and that database grown to its size all need room.
        source = work + QStringLiteral("VmAddress.MDB");
        const qint64 limit = RestoreSizeLimit(FreeSpace(work), QFileInfo(DataPath).size());
        // What is no database is refused from its first bytes, before the rest is unpacked: a small archive may
        // hold gigabytes of anything under that name.
        const vm::UnZip::HeadCheck isDatabase{vm::SqliteBackup::HeaderSize, RefuseWhatIsNoDatabase};
        vm::UnZip unzip;
        unzip.setZipName(chosen);
        try {
            if (!unzip.extractFile(QStringLiteral("VmAddress.MDB"), source, limit, QFile::ReadOwner | QFile::WriteOwner,
                                   isDatabase))
                throw vm::DbError(QStringLiteral("压缩文件中没有VmAddress.MDB"));
        } catch (const vm::ZipError& e) {
            if (e.message() == vm::UnZip::TooLargeText)
                throw vm::DbError(QStringLiteral("压缩文件中的VmAddress.MDB太大，磁盘空间不足以恢复它"));
            vm::Dialogs::warning(this, e.message(), QStringLiteral("解压错误"));
            throw vm::DbError(vm::UnZip::NotAZipText);
        }
    }
    const QString copy =
        work + QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    try {
        // A work file, for the owner alone from its creation on, whatever the backup's mode.
        vm::SqliteBackup::copyDatabase(source, copy, QFile::ReadOwner | QFile::WriteOwner);
    } catch (const vm::DbError& e) {
        throw vm::DbError(QStringLiteral("不是本系统的数据库（") + e.message() + QStringLiteral("）"), e.details());
    }
    if (source != chosen)
        QFile::remove(source);
    const QString reason = vm::SqliteBackup::checkDatabase(copy, SystemTables);
    if (!reason.isEmpty()) {
        QFile::remove(copy);
        throw vm::DbError(reason);
    }
    return copy;
}

void TFm_Restore::PutContentIn(const QString& checked) {
    // Holds every contact and the password hashes: no more open than the live file.
    vm::SqliteBackup::copyDatabase(DataPath, SetAsideName());
    vm::Connection* connection = DM_Main->ADOC_NSM;
    connection->close();
    try {
        vm::SqliteBackup::restoreDatabase(checked, DataPath);
    } catch (...) {
        // The content went in as one transaction, so the old database is whole: connect it again.
        connection->open();
        throw;
    }
}

void TFm_Restore::EmptyWorkFolder() {
    const QString work = AppPath + QStringLiteral("Temp");
    // Links are removed, never followed.
    for (const QFileInfo& entry :
         QDir(work).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

void TFm_Restore::BitBtn1Click() {
    const QString work = AppPath + QStringLiteral("Temp/");
    QDir().mkpath(work);
    // The work folder holds copies of the database: for its owner alone, and left empty whatever the outcome.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EmptyWorkFolder();
    const std::unique_ptr<TFm_Restore, void (*)(TFm_Restore*)> emptied(this,
                                                                       [](TFm_Restore* d) { d->EmptyWorkFolder(); });
    const QString chosen = FileEdit->text();
    if (chosen.isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("请选择备份文件!"));
        return;
    }
    if (!QFileInfo(chosen).isFile()) {
        vm::Dialogs::information(this, QStringLiteral("您输入的备份文件不存在,请重新选择!"));
        return;
    }
    QString checked;
    try {
        if (DataPath.isEmpty())
            throw vm::DbError(QStringLiteral("当前数据库不是本机的数据库文件"));
        checked = CheckedCopy(chosen);
        PutContentIn(checked);
        QFile::remove(checked);
    } catch (const vm::DbError& e) {
        if (!checked.isEmpty())
            QFile::remove(checked);
        vm::Dialogs::information(
            this, QStringLiteral("数据恢复失败：") + e.message() + QStringLiteral("，原数据库未作改动。"), QString(),
            e.details());
        return;
    }
    vm::Dialogs::information(this, QStringLiteral("数据恢复完毕,请重新登录系统!"));
    DM_Main->ConnectDatabase(parentWidget());
    LoggedIn = false;
    if (m_signInAgain)
        m_signInAgain();
    vm::FormDialog::accept();
}

void TFm_Restore::accept() {
    BitBtn1Click();
}

void ShowRestoreDialog(QWidget* parent, std::function<void()> signInAgain) {
    TFm_Restore dialog(parent, std::move(signInAgain));
    dialog.exec();
}

} // namespace client
