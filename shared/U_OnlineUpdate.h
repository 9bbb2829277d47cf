#pragma once

#include "platform/ui/FormDialog.h"

#include <QDate>
#include <QDateTime>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class TdxDBGrid;

namespace vm {
class DataGrid;
class Dataset;
class HttpDownload;
class MemData;
} // namespace vm

// The online update wizard of both programs: fetch the list of current files from the update service, download
// those missing or older here into AppPath + "Update/", then start the updater, which copies them over the
// program's files and starts the program again.
class TFm_OnlineUpdate : public vm::FormDialog {
    Q_OBJECT
public:
    struct Options {
        // The program's folder, ending in "/".
        QString appPath;
        QString serviceUrl;
        // The program the updater starts again.
        QString programPath;
        // The program's grid colours for the list; none in the server.
        std::function<void(vm::DataGrid*)> applyGridColors;
        // Longest wait for the service and for each file.
        int timeoutMs = 30000;
    };

    inline static const QString ServiceNamespace = QStringLiteral("http://www.velmora.example/webserver/");
    static constexpr int ProductID = 1014;

    inline static const QString FetchFailedText = QStringLiteral("获取文件列表失败,请检查网络是否正常!");
    inline static const QString NoUpdatesText = QStringLiteral("没有可用的更新,点击关闭按钮退出在线升级!");
    inline static const QString NoUpdaterText = QStringLiteral("请确认安装目录中存在Update.exe程序，然后手动运行！");

    TFm_OnlineUpdate(QWidget* parent, Options options);
    ~TFm_OnlineUpdate() override;

    // True once the updater was started: the caller then ends the program as a normal end does.
    bool updaterStarted() const { return m_updaterStarted; }

    QLabel* Img_Down = nullptr;
    QStackedWidget* NB_step = nullptr;
    QWidget* Step1 = nullptr;
    QWidget* Step2 = nullptr;
    QWidget* Step3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LblGetFileTip = nullptr;
    TdxDBGrid* dxDBGrid1 = nullptr;
    QLabel* LblDownTip = nullptr;
    QProgressBar* Gauge_process = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* btn_next = nullptr;
    QPushButton* Button2 = nullptr;
    vm::MemData* dxMFileList = nullptr;
    vm::HttpDownload* IDHTTP1 = nullptr;

    // The wizard's steps, public for tests.
    bool FetchUpdateList();
    // The date of the first 10 characters, "-" or "/" between its parts; invalid when it is no date.
    static QDate ParseUpdateDate(const QString& text);
    // False when AppPath + the listed name's base name is no file.
    bool GetLocalFileDate(const QString& fileName, QDateTime* dateTime) const;
    bool HasPendingUpdates();
    // False when a file failed (the error box was shown) or the download was cancelled.
    bool DownloadUpdates();
    // False with the reason when the file could not be fetched or written.
    bool DownloadFile(const QString& address, const QString& targetPath, QString* error);
    static void ClearFolder(const QString& folder);
    void StartUpdater();

    // The file name a listed name stands for: its last part after "/" or "\", trimmed; empty when that is no
    // file name ("", ".", "..").
    static QString BaseFileName(const QString& listedName);

public slots:
    void btn_nextClick();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void dxMFileListCalcFields(vm::Dataset* dataset);
    void IDHTTP1WorkBegin(qint64 total);
    void IDHTTP1Work(qint64 received);
    void IDHTTP1WorkEnd();

    void createPicture(QHBoxLayout* row);
    void createStep1();
    void createStep2();
    void createStep3();
    void createButtonRow(QVBoxLayout* layout);
    void createFileList();

    Options m_options;
    bool m_updaterStarted = false;
    bool m_shown = false;
};

// Shows the wizard modally; true when it started the updater and the program is to end.
bool ShowOnlineUpdate(QWidget* parent, const TFm_OnlineUpdate::Options& options);
