#pragma once

#include "platform/ui/FormDialog.h"

#include <QPixmap>
#include <functional>

class QLabel;
class QPushButton;

// The about box of both programs: title, short version, the maker and links to its web site and mail address.
class TFm_About : public vm::FormDialog {
    Q_OBJECT
public:
    struct Options {
        // First line beside the picture.
        QString productName;
        // The window caption: the application title, read when the box is made and, in the client, when shown.
        std::function<QString()> title;
        bool titleOnShow = false;
        std::function<QString()> versionText;
        QPixmap picture;
        // Drawn stretched into the 49 x 49 square, else at its own size.
        bool stretchPicture = false;
        // At most one box: a second ShowAbout brings the open one to the front.
        bool single = false;
    };

    inline static const QString WebAddress = QStringLiteral("http://www.velmora.example/");
    inline static const QString MailAddress = QStringLiteral("support@velmora.example");
    inline static const QString MakerName = QStringLiteral("Velmora软件");
    inline static const QString Notice = QStringLiteral("版权所有 (C) 2004-2026");

    TFm_About(QWidget* parent, Options options);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

public slots:
    void Label2Click();
    void Label3Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Bound to both links.
    void Label2MouseEnter(QLabel* label);
    void Label2MouseLeave(QLabel* label);
    QLabel* link(const char* name, const QString& text, int y);

    Options m_options;
};

// Shows the box modally on the parent. With Options::single and a box already open, only focuses that one.
void ShowAbout(QWidget* parent, const TFm_About::Options& options);
// The box ShowAbout has open with Options::single, or null.
TFm_About* OpenAboutBox();
