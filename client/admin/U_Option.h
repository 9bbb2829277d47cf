#pragma once

#include "platform/ui/FormDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace vm {
class ButtonEdit;
}

namespace client {

// What the options dialog needs of the main window: its parent window, its style switch and its font size.
struct OptionsHost {
    QWidget* window = nullptr;
    std::function<void(int style)> applyStyle;
    std::function<void(int points)> setFontSize;
};

// The client's settings: keys of VmAddress.ini, two database-wide parameters, the signed-in user's login name,
// the style and the font size.
class TFm_Option : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_Option(const OptionsHost& host);
    ~TFm_Option() override;

    // 3 for "XP风格", 2 "Vista风格", 1 "Office2007风格", else 0.
    int GetSelectedStyle() const;

    QTabWidget* PageControl1 = nullptr;
    // 系统
    QLineEdit* Edt_ProgramName = nullptr;
    QCheckBox* Cbx_SingleList = nullptr;
    QCheckBox* Cbx_GroupDisplayAll = nullptr;
    QCheckBox* Cbx_SearchChange = nullptr;
    QCheckBox* Cbx_Max = nullptr;
    QCheckBox* Cbx_TrayOn = nullptr;
    QCheckBox* CBx_Exit = nullptr;
    QCheckBox* CbxPassLogin = nullptr;
    QLineEdit* EdtUserName = nullptr;
    // 数据
    QComboBox* Cbx_SortIndex = nullptr;
    QCheckBox* Cbx_BirthAlert = nullptr;
    QSpinBox* SE_BirthDays = nullptr;
    QCheckBox* Cbx_ShowCustomField2 = nullptr;
    QCheckBox* Cbx_ShowCustomField3 = nullptr;
    QCheckBox* Cbx_AutoBack = nullptr;
    QLineEdit* Edt_DBPath = nullptr;
    vm::ButtonEdit* Edt_DirName = nullptr;
    // 界面皮肤
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    // 字体
    QRadioButton* RB_SmallFont = nullptr;
    QRadioButton* RB_BigFont = nullptr;
    QComboBox* cbxFontSize = nullptr;

    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    void accept() override;

public Q_SLOTS:
    void BtnOKClick();
    void BtnCancelClick();
    void BitBtn1Click();
    void RadioButton1Click();
    void RB_SmallFontClick();
    void RB_BigFontClick();
    void cbxFontSizeChange();
    void Edt_DirNameEditButtons0Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildSystemPage();
    void buildDataPage();
    void buildStylePage();
    void buildFontPage();
    QWidget* page(const QString& name, const QString& caption);
    QRadioButton* styleButton(const QString& name, const QString& caption);

    void FormCreate();
    void ShowDefaults();
    void LoadSettings();
    void ShowStyle(int style);
    void FormShow();
    void FormDestroy();

    // The steps of OK after the checks; a failing step throws and leaves what the earlier ones wrote.
    void WriteSettings();
    void WriteLoginName();
    void WriteFontSize();
    void ApplySelectedStyle();

    OptionsHost m_host;
    // The style on screen: the last one applied, kept for a closing that cannot read the stored one.
    int m_appliedStyle = 0;
    bool m_shown = false;
};

// Opens the options dialog modally, or brings the open one to the front.
void ShowOptions(const OptionsHost& host);

} // namespace client
