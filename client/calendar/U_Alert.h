#pragma once

#include "platform/ui/FormDialog.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace client {

// "提醒": the reminder text under its title, in a box of its own, with "关闭".
class TFm_Alert : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_Alert(QWidget* parent, const QString& text);

    // The size it opens at and its smallest.
    static constexpr int ClientWidth = 486;
    static constexpr int ClientHeight = 249;

    QFrame* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Lbl_Title = nullptr;
    QPlainTextEdit* Lbl_Content = nullptr;
    QPushButton* BitBtn1 = nullptr;

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void PlaceControls();

    QString m_text;
};

// Shows the reminder modally over the parent and frees it when it closes.
void ShowAlert(QWidget* parent, const QString& text);

} // namespace client
