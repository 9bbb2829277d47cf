/*
 * Runs a three-page online update wizard. The first Next asks a SOAP service for the product's
 * file list, parses its XML and fills an in-memory dataset, marking each file that is missing
 * locally or older than its listed date; the grid shows that dataset with a computed row number
 * and status text. The second Next downloads each marked file into an Update folder under appPath,
 * with an HTTP helper whose signals drive the gauge. The third starts the updater and accepts the
 * dialog, which is what ShowOnlineUpdate reports.
 */
#include "shared/U_OnlineUpdate.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/MemData.h"
#include "platform/net/HttpDownload.h"
#include "platform/net/SoapClient.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "shared/UpdaterLaunch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcOnlineUpdate, "vm.onlineupdate")

namespace {

// Status texts for the computed UpdateName column, for IsUpdate 1 and 0 respectively.
const QString NeedsUpdate = QStringLiteral("需要更新");
const QString Current = QStringLiteral("不需更新");

// One FileInfo of the list as read.
struct ListedFile {
    QString fileName;
    QString description;
    QString downAddress;
    QDate updateDate;
    // The date the local file is compared with: the last UpdateDate read so far.
    QDate comparisonDate;
};

// A blue vertical gradient with a down arrow and a bar below it, centred horizontally; the
// gradient covers the whole pixmap, so no fill is needed first.
QPixmap DownloadPicture(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1, QColor(0x8f, 0xb8, 0xe8));
    painter.fillRect(pixmap.rect(), sky);
    const qreal cx = width / 2.0;
    // At the 110 x 300 size used below, the arrow starts at y 90, its tip reaches 174, and the bar
    // spans 186 to 200.
    const qreal top = height * 0.30;
    QPainterPath arrow;
    arrow.moveTo(cx - 14, top);
    arrow.lineTo(cx + 14, top);
    arrow.lineTo(cx + 14, top + 48);
    arrow.lineTo(cx + 32, top + 48);
    arrow.lineTo(cx, top + 84);
    arrow.lineTo(cx - 32, top + 48);
    arrow.lineTo(cx - 14, top + 48);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x14, 0x32, 0x5c), 2));
    painter.setBrush(QColor(0xf4, 0xf8, 0xff));
    painter.drawPath(arrow);
    painter.setBrush(QColor(0xf0, 0xb4, 0x28));
    painter.drawRoundedRect(QRectF(cx - 40, top + 96, 80, 14), 4, 4);
    return pixmap;
}

QPlainTextEdit* BlueMemo(const QString& text, QWidget* parent) {
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; background: transparent; }"));
    memo->viewport()->setAutoFillBackground(false);
    // No scroll bars: the memo serves as a wrapping read-only label, not an editor.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// Reads the list text; false with the reason when it is no well-formed XML or a date is no date.
bool ReadUpdateList(const QString& text, QList<ListedFile>* files, QString* error) {
    QXmlStreamReader xml(text);
    // Starting comparison date: a FileInfo without UpdateDate is compared with the last UpdateDate
    // read in an earlier FileInfo, or with this value if none came yet.
    QDate comparison(1899, 12, 30);
    // The first start element is the root; its children are walked and only FileInfo children make
    // entries.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() != u"FileInfo") {
                xml.skipCurrentElement();
                continue;
            }
            ListedFile file;
            while (xml.readNextStartElement()) {
                const QString name = xml.name().toString();
                if (name == u"FileName") {
                    // IncludeChildElements keeps nested markup from being an error: the text of
                    // child elements is joined into the value.
                    file.fileName = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (name == u"Description") {
                    file.description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (name == u"DownAddress") {
                    file.downAddress = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (name == u"UpdateDate") {
                    const QString dateText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    file.updateDate = TFm_OnlineUpdate::ParseUpdateDate(dateText);
                    // One bad date rejects the whole list, and the caller then leaves the dataset
                    // untouched.
                    if (!file.updateDate.isValid()) {
                        *error = QStringLiteral("\"%1\" 不是有效的日期").arg(dateText);
                        return false;
                    }
                    comparison = file.updateDate;
                } else {
                    xml.skipCurrentElement();
                }
            }
            file.comparisonDate = comparison;
            files->append(file);
        }
    }
    // Reads the rest of the document so errors after the last FileInfo, such as a missing end tag,
    // are still reported.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError()) {
        *error = QStringLiteral("文件列表不是有效的 XML：%1（第 %2 行，第 %3 列）")
                     .arg(xml.errorString())
                     .arg(xml.lineNumber())
                     .arg(xml.columnNumber());
        return false;
    }
    return true;
}

} // namespace

// createFileList must run before createStep2, whose grid model wraps the dataset.
TFm_OnlineUpdate::TFm_OnlineUpdate(QWidget* parent, Options options) : vm::FormDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("Fm_OnlineUpdate"));
    setWindowTitle(QStringLiteral("在线升级"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setSizeable(true);
    setClientSize(532, 382);

    createFileList();
    IDHTTP1 = new vm::HttpDownload(this);
    IDHTTP1->setObjectName(QStringLiteral("IDHTTP1"));
    // The same timeout applies to the list request and to each download.
    IDHTTP1->setTimeout(m_options.timeoutMs);
    connect(IDHTTP1, &vm::HttpDownload::started, this, &TFm_OnlineUpdate::IDHTTP1WorkBegin);
    // The total argument is ignored here; the gauge's maximum is set by IDHTTP1WorkBegin.
    connect(IDHTTP1, &vm::HttpDownload::progress, this, [this](qint64 received, qint64) { IDHTTP1Work(received); });
    connect(IDHTTP1, &vm::HttpDownload::finished, this, &TFm_OnlineUpdate::IDHTTP1WorkEnd);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    createPicture(body);
    NB_step = new QStackedWidget(this);
    NB_step->setObjectName(QStringLiteral("NB_step"));
    body->addWidget(NB_step, 1);
    layout->addLayout(body, 1);
    createStep1();
    createStep2();
    createStep3();
    createButtonRow(layout);
}

TFm_OnlineUpdate::~TFm_OnlineUpdate() = default;

void TFm_OnlineUpdate::createFileList() {
    dxMFileList = new vm::MemData(this);
    dxMFileList->setObjectName(QStringLiteral("dxMFileList"));
    dxMFileList->addField(QStringLiteral("FileName"), vm::FieldType::Text, 100);
    dxMFileList->addField(QStringLiteral("Description"), vm::FieldType::Text, 100);
    dxMFileList->addField(QStringLiteral("UpdateDate"), vm::FieldType::Date);
    dxMFileList->addField(QStringLiteral("DownAddress"), vm::FieldType::Text, 200);
    dxMFileList->addField(QStringLiteral("Status"), vm::FieldType::Text, 50);
    dxMFileList->addField(QStringLiteral("IsUpdate"), vm::FieldType::Integer);
    // RecID and UpdateName are not stored; dxMFileListCalcFields fills them for each record from
    // its position and IsUpdate.
    dxMFileList->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    dxMFileList->addCalculatedField(QStringLiteral("UpdateName"), vm::FieldType::Text, 20);
    connect(dxMFileList, &vm::Dataset::calcFields, this, &TFm_OnlineUpdate::dxMFileListCalcFields);
    dxMFileList->open();
}

void TFm_OnlineUpdate::createPicture(QHBoxLayout* row) {
    Img_Down = new QLabel(this);
    Img_Down->setObjectName(QStringLiteral("Img_Down"));
    Img_Down->setPixmap(DownloadPicture(110, 300));
    Img_Down->setAlignment(Qt::AlignTop);
    row->addWidget(Img_Down);
}

void TFm_OnlineUpdate::createStep1() {
    Step1 = new QWidget(NB_step);
    Step1->setObjectName(QStringLiteral("Step1"));
    auto* layout = new QVBoxLayout(Step1);
    layout->addWidget(new QLabel(QStringLiteral("欢迎使用Velmora软件在线升级功能："), Step1));
    Memo1 = BlueMemo(QStringLiteral("本功能可以把您的软件升级到最新版本。软件的新版本会修正已发现的错误或增加新的功能。"
                                    "\n\n点击“下一步”开始获取升级文件列表。"),
                     Step1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1, 1);
    LblGetFileTip = new QLabel(QStringLiteral("正在获取文件列表,请稍候......"), Step1);
    LblGetFileTip->setObjectName(QStringLiteral("LblGetFileTip"));
    LblGetFileTip->setStyleSheet(QStringLiteral("color: blue;"));
    LblGetFileTip->hide();
    layout->addWidget(LblGetFileTip);
    NB_step->addWidget(Step1);
}

void TFm_OnlineUpdate::createStep2() {
    Step2 = new QWidget(NB_step);
    Step2->setObjectName(QStringLiteral("Step2"));
    auto* layout = new QVBoxLayout(Step2);
    auto* title = new QLabel(QStringLiteral("升级文件列表："), Step2);
    layout->addWidget(title);

    dxDBGrid1 = new TdxDBGrid(Step2);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 36);
    dxDBGrid1->addColumn(QStringLiteral("FileName"), QStringLiteral("文件名"), 90);
    dxDBGrid1->addColumn(QStringLiteral("Description"), QStringLiteral("描述"), 100);
    dxDBGrid1->addColumn(QStringLiteral("UpdateDate"), QStringLiteral("更新时间"), 76);
    dxDBGrid1->addColumn(QStringLiteral("UpdateName"), QStringLiteral("是否更新"), 60);
    // Columns for the remaining stored fields, added but hidden.
    for (const char* hidden : {"DownAddress", "Status", "IsUpdate"})
        dxDBGrid1->addColumn(QString::fromLatin1(hidden))->setVisible(false);
    auto* model = new vm::DatasetModel(dxMFileList, dxDBGrid1);
    dxDBGrid1->setModel(model);
    // Keeps the grid's current row on the dataset cursor, which the fetch and download loops move.
    connect(model, &vm::DatasetModel::currentRowChanged, dxDBGrid1, &vm::DataGrid::setCurrentSourceRow);
    title->setBuddy(dxDBGrid1);
    layout->addWidget(dxDBGrid1, 1);

    LblDownTip = new QLabel(QStringLiteral("下载进度："), Step2);
    LblDownTip->setObjectName(QStringLiteral("LblDownTip"));
    layout->addWidget(LblDownTip);
    Gauge_process = new QProgressBar(Step2);
    Gauge_process->setObjectName(QStringLiteral("Gauge_process"));
    Gauge_process->setRange(0, 100);
    Gauge_process->setValue(0);
    Gauge_process->setAlignment(Qt::AlignCenter);
    Gauge_process->setStyleSheet(QStringLiteral("QProgressBar { background: #fffbf0; border: 1px solid #808080; "
                                                "text-align: center; } QProgressBar::chunk { background: blue; }"));
    LblDownTip->setBuddy(Gauge_process);
    layout->addWidget(Gauge_process);
    NB_step->addWidget(Step2);
}

void TFm_OnlineUpdate::createStep3() {
    Step3 = new QWidget(NB_step);
    Step3->setObjectName(QStringLiteral("Step3"));
    auto* layout = new QVBoxLayout(Step3);
    layout->addWidget(new QLabel(QStringLiteral("下载更新完成"), Step3));
    Memo2 = BlueMemo(QStringLiteral("软件的新版本已经下载完成，您需要重新启动软件才能使用新版本。"
                                    "\n\n点击“完成”将重新启动软件。"),
                     Step3);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    layout->addWidget(Memo2, 1);
    NB_step->addWidget(Step3);
}

void TFm_OnlineUpdate::createButtonRow(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    btn_next = new QPushButton(QStringLiteral("下一步"), this);
    btn_next->setObjectName(QStringLiteral("btn_next"));
    btn_next->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addWidget(btn_next);
    row->addWidget(Button2);
    layout->addLayout(row);
    connect(btn_next, &QPushButton::clicked, this, &TFm_OnlineUpdate::btn_nextClick);
    connect(Button2, &QPushButton::clicked, this, &TFm_OnlineUpdate::Button2Click);
}

void TFm_OnlineUpdate::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // Only the first show runs FormShow, so hiding and showing again does not send the wizard back
    // to step 1.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_OnlineUpdate::FormShow() {
    if (m_options.applyGridColors)
        m_options.applyGridColors(dxDBGrid1);
    NB_step->setCurrentWidget(Step1);
}

void TFm_OnlineUpdate::done(int result) {
    // Closing while a file arrives cancels it; the download run then ends without a message.
    if (IDHTTP1->isRunning())
        IDHTTP1->abort();
    vm::FormDialog::done(result);
}

void TFm_OnlineUpdate::Button2Click() {
    close();
}

void TFm_OnlineUpdate::btn_nextClick() {
    QWidget* page = NB_step->currentWidget();
    if (page == Step1) {
        LblGetFileTip->show();
        // Lets the tip label paint before the fetch occupies the event loop.
        QCoreApplication::processEvents();
        // On failure the wizard stays on step 1 with the tip still visible, and Next can be
        // pressed again.
        if (FetchUpdateList()) {
            NB_step->setCurrentWidget(Step2);
            LblGetFileTip->hide();
        }
    } else if (page == Step2) {
        // Walks the dataset and leaves its cursor on the first file to update.
        if (!HasPendingUpdates()) {
            vm::Dialogs::information(this, NoUpdatesText);
            return;
        }
        if (DownloadUpdates()) {
            NB_step->setCurrentWidget(Step3);
            btn_next->setText(QStringLiteral("完成"));
        }
    } else {
        // The only other page is Step3.
        StartUpdater();
    }
}

bool TFm_OnlineUpdate::FetchUpdateList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return path, including both failure messages.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    // MachineCode and VerifyCode are sent empty; only the UpdateList result value is asked for.
    vm::SoapClient soap(QUrl(m_options.serviceUrl), ServiceNamespace);
    soap.setTimeout(m_options.timeoutMs);
    const vm::SoapClient::Result answer = soap.call(QStringLiteral("GetUpdateList"),
                                                    {{QStringLiteral("ProductID"), QString::number(ProductID)},
                                                     {QStringLiteral("MachineCode"), QString()},
                                                     {QStringLiteral("VerifyCode"), QString()}},
                                                    {QStringLiteral("UpdateList")});
    if (!answer.ok) {
        qCWarning(lcOnlineUpdate) << "update list not fetched:" << answer.error;
        vm::Dialogs::information(this, FetchFailedText);
        return false;
    }

    QList<ListedFile> files;
    QString error;
    if (!ReadUpdateList(answer.values.value(QStringLiteral("UpdateList")), &files, &error)) {
        vm::Dialogs::error(this, error);
        return false;
    }

    // Closing and reopening the dataset empties it before the new list is filled in.
    dxMFileList->close();
    dxMFileList->open();
    // Controls are detached while rows are appended so the grid does not follow each one; the
    // guard reattaches them if an exception leaves the loop and is dismissed for the normal path
    // below.
    dxMFileList->disableControls();
    auto release = qScopeGuard([this] { dxMFileList->enableControls(); });
    for (const ListedFile& file : files) {
        dxMFileList->append();
        dxMFileList->fieldByName(QStringLiteral("FileName"))->setValue(file.fileName);
        dxMFileList->fieldByName(QStringLiteral("Description"))->setValue(file.description);
        if (file.updateDate.isValid())
            dxMFileList->fieldByName(QStringLiteral("UpdateDate"))->setValue(file.updateDate);
        dxMFileList->fieldByName(QStringLiteral("DownAddress"))->setValue(file.downAddress);
        QDateTime local;
        const bool present = GetLocalFileDate(file.fileName, &local);
        // A file written on the listed day, at any hour, is current.
        const int isUpdate = !present || local.date() < file.comparisonDate ? 1 : 0;
        dxMFileList->fieldByName(QStringLiteral("IsUpdate"))->setValue(isUpdate);
        dxMFileList->post();
    }
    release.dismiss();
    dxMFileList->enableControls();
    // Leaves the cursor, and so the grid's current row, on the first file.
    dxMFileList->first();
    return true;
}

// Only the first 10 characters count, which drops any time of day; slashes and hyphens both become
// the platform date separator before matching.
QDate TFm_OnlineUpdate::ParseUpdateDate(const QString& text) {
    QString date = text.left(10);
    date.replace(u'/', QLatin1Char(vm::DateFormats::DateSeparator));
    date.replace(u'-', QLatin1Char(vm::DateFormats::DateSeparator));
    // The year needs four digits, month and day one or two; out-of-range numbers such as month 13
    // give an invalid QDate, which callers treat as no date.
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match = shape.match(date);
    if (!match.hasMatch())
        return QDate();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString TFm_OnlineUpdate::BaseFileName(const QString& listedName) {
    const QString trimmed = listedName.trimmed();
    // Cuts after the last slash or backslash, so lib\a.dll and lib/a.dll both give a.dll; a name
    // ending in a separator, or naming "." or "..", gives an empty string.
    const qsizetype cut = qMax(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    const QString base = trimmed.mid(cut + 1);
    if (base.isEmpty() || base == u"." || base == u"..")
        return QString();
    return base;
}

// A name without a usable base counts as absent, which marks the file for update.
bool TFm_OnlineUpdate::GetLocalFileDate(const QString& fileName, QDateTime* dateTime) const {
    const QString base = BaseFileName(fileName);
    if (base.isEmpty())
        return false;
    // appPath is used as a plain prefix, so it has to end with a separator.
    const QFileInfo info(m_options.appPath + base);
    if (!info.isFile())
        return false;
    *dateTime = info.lastModified();
    return true;
}

bool TFm_OnlineUpdate::HasPendingUpdates() {
    dxMFileList->first();
    while (!dxMFileList->eof()) {
        if (dxMFileList->fieldByName(QStringLiteral("IsUpdate"))->value().toInt() == 1)
            return true;
        dxMFileList->next();
    }
    return false;
}

bool TFm_OnlineUpdate::DownloadUpdates() {
    const QString folder = m_options.appPath + QStringLiteral("Update/");
    const QFileInfo info(m_options.appPath + QStringLiteral("Update"));
    // A link named Update, or a file with that name, stops the download step instead of being
    // followed or replaced.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        vm::Dialogs::error(this, QStringLiteral("\"%1\" 不是文件夹。").arg(QDir::toNativeSeparators(info.filePath())));
        return false;
    }
    // Files already in Update are removed first so only this run's downloads remain; its
    // subfolders are kept.
    if (info.exists())
        ClearFolder(folder);
    else if (!QDir().mkdir(info.filePath())) {
        vm::Dialogs::error(this,
                           QStringLiteral("无法创建文件夹 \"%1\"。").arg(QDir::toNativeSeparators(info.filePath())));
        return false;
    }

    // Next is disabled during the run; the guard re-enables it and reattaches the grid on every
    // return.
    btn_next->setEnabled(false);
    dxMFileList->disableControls();
    const auto release = qScopeGuard([this] {
        btn_next->setEnabled(true);
        dxMFileList->enableControls();
    });
    for (dxMFileList->first(); !dxMFileList->eof(); dxMFileList->next()) {
        const QString name = dxMFileList->fieldByName(QStringLiteral("FileName"))->asString().trimmed();
        const QString address = dxMFileList->fieldByName(QStringLiteral("DownAddress"))->asString().trimmed();
        // Only rows with IsUpdate 1 are downloaded.
        if (dxMFileList->fieldByName(QStringLiteral("IsUpdate"))->value().toInt() != 1)
            continue;
        LblDownTip->setText(QStringLiteral("下载进度:正在下载文件:") + name + QStringLiteral("..."));
        QCoreApplication::processEvents();
        QString error;
        const QString base = BaseFileName(name);
        // A listed name with no usable base fails without any request being made.
        const bool ok = base.isEmpty() ? (error = QStringLiteral("无效的文件名 \"%1\"").arg(name), false)
                                       : DownloadFile(address, folder + base, &error);
        if (!ok) {
            // An abort comes from closing the dialog, see done, so no message is shown.
            if (IDHTTP1->wasAborted())
                return false;
            vm::Dialogs::error(this, error);
            return false;
        }
        LblDownTip->setText(QStringLiteral("文件:") + name + QStringLiteral("下载完成"));
        QCoreApplication::processEvents();
    }
    return true;
}

bool TFm_OnlineUpdate::DownloadFile(const QString& address, const QString& targetPath, QString* error) {
    // The body is read from IDHTTP1 only after get reports success.
    if (!IDHTTP1->get(QUrl(address))) {
        *error = QStringLiteral("下载 %1 失败：%2").arg(address, IDHTTP1->errorString());
        return false;
    }
    // The file appears only whole: an error on the way leaves no part of it.
    QSaveFile file(targetPath);
    // A short write or a failed commit also ends as an error; an uncommitted QSaveFile discards
    // its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(IDHTTP1->data()) != IDHTTP1->data().size() || !file.commit()) {
        *error =
            QStringLiteral("无法写入文件 \"%1\"：%2").arg(QDir::toNativeSeparators(targetPath), file.errorString());
        return false;
    }
    return true;
}

void TFm_OnlineUpdate::ClearFolder(const QString& folder) {
    QString path = folder;
    // The trailing separator is dropped before the QDir is built.
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    const QDir dir(path);
    if (!dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Subfolders stay; a link is removed itself, never what it points at.
        if (entry.isDir() && !entry.isSymLink())
            continue;
        if (!QFile::remove(entry.filePath()))
            qCWarning(lcOnlineUpdate) << "not deleted:" << entry.filePath();
    }
}

void TFm_OnlineUpdate::StartUpdater() {
    // Without Update.exe under appPath the dialog stays open on the last page with a notice.
    if (!QFileInfo(m_options.appPath + QStringLiteral("Update.exe")).isFile()) {
        vm::Dialogs::information(this, NoUpdaterText);
        return;
    }
    const QString commandLine = UpdaterCommandLine(m_options.appPath, m_options.programPath);
    QCoreApplication::processEvents();
    if (!StartUpdaterProcess(commandLine)) {
        qCWarning(lcOnlineUpdate) << "updater not started:" << commandLine;
        vm::Dialogs::error(this, QStringLiteral("无法启动升级程序 \"%1\"，请手动运行。")
                                     .arg(QDir::toNativeSeparators(m_options.appPath + QStringLiteral("Update.exe"))));
        return;
    }
    // Set before accept so ShowOnlineUpdate can return true once exec ends.
    m_updaterStarted = true;
    accept();
}

void TFm_OnlineUpdate::dxMFileListCalcFields(vm::Dataset* dataset) {
    // recNo is the record's position, giving the grid its sequence column.
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(dataset->recNo());
    dataset->fieldByName(QStringLiteral("UpdateName"))
        ->setValue(dataset->fieldByName(QStringLiteral("IsUpdate"))->value().toInt() == 1 ? NeedsUpdate : Current);
}

void TFm_OnlineUpdate::IDHTTP1WorkBegin(qint64 total) {
    // An unknown or zero total sets the range to 0..0, which QProgressBar shows as a busy
    // indicator; totals above INT_MAX are capped.
    Gauge_process->setMaximum(total > 0 ? int(qMin<qint64>(total, INT_MAX)) : 0);
}

void TFm_OnlineUpdate::IDHTTP1Work(qint64 received) {
    // In busy mode the value is left alone; otherwise it is capped at the maximum.
    if (Gauge_process->maximum() > 0)
        Gauge_process->setValue(int(qMin<qint64>(received, Gauge_process->maximum())));
}

void TFm_OnlineUpdate::IDHTTP1WorkEnd() {
    // Back to the 0..100 range so the next file starts from an empty bar.
    Gauge_process->setMaximum(100);
    Gauge_process->setValue(0);
}

// Returns whether StartUpdater launched the updater before the dialog closed.
bool ShowOnlineUpdate(QWidget* parent, const TFm_OnlineUpdate::Options& options) {
    TFm_OnlineUpdate window(parent, options);
    window.exec();
    return window.updaterStarted();
}
