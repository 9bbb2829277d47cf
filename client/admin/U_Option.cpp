/*
 * An options dialog of four tabs whose settings are read from Settings and the system parameters
 * when it is built, and written back on OK. The constructor builds the pages; FormCreate then
 * shows defaults, loads the stored values over them and selects the stored style. The style radio
 * buttons preview a style by changing the global StyleIndex at once. "设置" and OK apply and store
 * the style through the host's callback, and the destructor sets StyleIndex back to the stored
 * skin, which drops an unapplied preview. OK and Enter run BtnOKClick, which checks the entries,
 * writes each group of settings in turn and closes only if nothing threw.
 */
#include "client/admin/U_Option.h"

#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/text/Convert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace client {

namespace {

// The style pictures and their stack are fixed to this size.
constexpr int PreviewWidth = 200;
constexpr int PreviewHeight = 166;
// These are the only sizes offered. LoadSettings picks one by exact text, so a stored size outside
// this list leaves no size selected.
const QString FontSizes[] = {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                             QStringLiteral("13")};

// Flags are stored as the texts "1" and "0".
QString onOff(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// This is given to the FormDialog base as the dialog's font function. It sets the face at 9 points
// first, then lets ApplyFontSize adjust it.
void songTi(QWidget* window) {
    window->setFont(QFont(QStringLiteral("宋体"), 9));
    ApplyFontSize(window);
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The label gets the control's parent, so the control must already have one. The label is added to
// no layout here: callers either place it or hide it.
QLabel* labelFor(QWidget* control, const QString& caption) {
    auto* label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    return label;
}

} // namespace

// The style at creation is kept as the fallback FormDestroy uses when the stored skin cannot be
// read.
TFm_Option::TFm_Option(const OptionsHost& host) : vm::FormDialog(host.window, songTi), m_host(host) {
    setObjectName(QStringLiteral("Fm_Option"));
    setWindowTitle(QStringLiteral("选项"));
    setClientSize(333, 381);
    m_appliedStyle = StyleIndex;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->setSpacing(8);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildSystemPage();
    buildDataPage();
    buildStylePage();
    buildFontPage();
    layout->addWidget(PageControl1, 1);

    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BtnOK = okButton();
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = cancelButton();
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // This drops every connection from Cancel to this dialog that the base made, so Cancel runs
    // only BtnCancelClick.
    disconnect(BtnCancel, nullptr, this, nullptr);
    connect(BtnCancel, &QPushButton::clicked, this, &TFm_Option::BtnCancelClick);
    layout->addLayout(buttonRow());

    // FormCreate runs last because it sets controls on every page.
    FormCreate();
}

TFm_Option::~TFm_Option() {
    FormDestroy();
}

// Tabs appear in the order the build functions call this: 系统, 数据, 界面皮肤, 字体.
QWidget* TFm_Option::page(const QString& name, const QString& caption) {
    auto* sheet = new QWidget(PageControl1);
    sheet->setObjectName(name);
    PageControl1->addTab(sheet, caption);
    return sheet;
}

void TFm_Option::buildSystemPage() {
    QWidget* sheet = page(QStringLiteral("TabSheet1"), QStringLiteral("系统"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(9);

    Edt_ProgramName = new QLineEdit(sheet);
    Edt_ProgramName->setObjectName(QStringLiteral("Edt_ProgramName"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(labelFor(Edt_ProgramName, QStringLiteral("程序名称")));
    nameRow->addWidget(Edt_ProgramName, 1);
    layout->addLayout(nameRow);

    Cbx_SingleList = checkBox(sheet, QStringLiteral("Cbx_SingleList"), QStringLiteral("每个分组使用不同列表"));
    Cbx_GroupDisplayAll = checkBox(sheet, QStringLiteral("Cbx_GroupDisplayAll"),
                                   QStringLiteral("当点击分组后，同时显示子分组下的联系人"));
    Cbx_SearchChange =
        checkBox(sheet, QStringLiteral("Cbx_SearchChange"), QStringLiteral("当检索框内容改变时，自动检索联系人"));
    Cbx_Max = checkBox(sheet, QStringLiteral("Cbx_Max"), QStringLiteral("程序启动时最大化主窗口"));
    Cbx_TrayOn = checkBox(sheet, QStringLiteral("Cbx_TrayOn"), QStringLiteral("启用右下角托盘图标"));
    CBx_Exit = checkBox(sheet, QStringLiteral("CBx_Exit"), QStringLiteral("退出系统时提示"));
    for (QCheckBox* box : {Cbx_SingleList, Cbx_GroupDisplayAll, Cbx_SearchChange, Cbx_Max, Cbx_TrayOn, CBx_Exit})
        layout->addWidget(box);

    // Loaded and written, never shown.
    CbxPassLogin = checkBox(sheet, QStringLiteral("CbxPassLogin"), QStringLiteral("使用密码登录本系统"));
    CbxPassLogin->hide();
    EdtUserName = new QLineEdit(sheet);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    labelFor(EdtUserName, QStringLiteral("用户名"))->hide();
    EdtUserName->hide();
    layout->addStretch();
}

void TFm_Option::buildDataPage() {
    QWidget* sheet = page(QStringLiteral("TabSheet2"), QStringLiteral("数据"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(9);

    Cbx_SortIndex = new QComboBox(sheet);
    Cbx_SortIndex->setObjectName(QStringLiteral("Cbx_SortIndex"));
    Cbx_SortIndex->addItems({QStringLiteral("记录添加顺序"), QStringLiteral("姓名"), QStringLiteral("公司名称"),
                             QStringLiteral("所在分组")});
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(labelFor(Cbx_SortIndex, QStringLiteral("默认排序")));
    sortRow->addWidget(Cbx_SortIndex, 1);
    layout->addLayout(sortRow);

    Cbx_BirthAlert = checkBox(sheet, QStringLiteral("Cbx_BirthAlert"), QStringLiteral("生日提醒"));
    layout->addWidget(Cbx_BirthAlert);
    // The spin edit stands in the gap of the label "提前       天提醒": the label's two ends beside it.
    SE_BirthDays = new QSpinBox(sheet);
    SE_BirthDays->setObjectName(QStringLiteral("SE_BirthDays"));
    // setValue clamps to this range, and WriteSettings stores the spin edit's text. A stored 15
    // therefore shows as 10 and is written back as "10" on OK.
    SE_BirthDays->setRange(0, 10);
    SE_BirthDays->setAccessibleName(QStringLiteral("提前       天提醒"));
    auto* daysRow = new QHBoxLayout;
    daysRow->setContentsMargins(20, 0, 0, 0);
    daysRow->setSpacing(4);
    daysRow->addWidget(labelFor(SE_BirthDays, QStringLiteral("提前")));
    daysRow->addWidget(SE_BirthDays);
    daysRow->addWidget(new QLabel(QStringLiteral("天提醒"), sheet));
    daysRow->addStretch();
    layout->addLayout(daysRow);

    Cbx_ShowCustomField2 = checkBox(sheet, QStringLiteral("Cbx_ShowCustomField2"), QStringLiteral("显示自定义II字段"));
    Cbx_ShowCustomField3 = checkBox(sheet, QStringLiteral("Cbx_ShowCustomField3"), QStringLiteral("显示自定义III字段"));
    layout->addWidget(Cbx_ShowCustomField2);
    layout->addWidget(Cbx_ShowCustomField3);

    // Loaded and written, never shown.
    Cbx_AutoBack = checkBox(sheet, QStringLiteral("Cbx_AutoBack"), QStringLiteral("退出系统时自动备份数据"));
    Cbx_AutoBack->hide();
    Edt_DBPath = new QLineEdit(sheet);
    Edt_DBPath->setObjectName(QStringLiteral("Edt_DBPath"));
    Edt_DBPath->setReadOnly(true);
    labelFor(Edt_DBPath, QStringLiteral("数据文件路径"))->hide();
    Edt_DBPath->hide();
    Edt_DirName = new vm::ButtonEdit(sheet);
    Edt_DirName->setObjectName(QStringLiteral("Edt_DirName"));
    Edt_DirName->setReadOnly(true);
    connect(Edt_DirName, &vm::ButtonEdit::buttonClicked, this, &TFm_Option::Edt_DirNameEditButtons0Click);
    labelFor(Edt_DirName, QStringLiteral("自动备份路径"))->hide();
    Edt_DirName->hide();
    layout->addStretch();
}

QRadioButton* TFm_Option::styleButton(const QString& name, const QString& caption) {
    // The button is created without a parent; the grid takes it when the grid joins the page's
    // layout.
    auto* button = new QRadioButton(caption);
    button->setObjectName(name);
    // All four style buttons share one handler, which reads whichever button is now checked.
    connect(button, &QRadioButton::clicked, this, &TFm_Option::RadioButton1Click);
    return button;
}

void TFm_Option::buildStylePage() {
    QWidget* sheet = page(QStringLiteral("TabSheet3"), QStringLiteral("界面皮肤"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    RadioButton1 = styleButton(QStringLiteral("RadioButton1"), QStringLiteral("默认风格"));
    RadioButton2 = styleButton(QStringLiteral("RadioButton2"), QStringLiteral("Office2007风格"));
    RadioButton3 = styleButton(QStringLiteral("RadioButton3"), QStringLiteral("Vista风格"));
    RadioButton4 = styleButton(QStringLiteral("RadioButton4"), QStringLiteral("XP风格"));
    BitBtn1 = new QPushButton(QStringLiteral("设置"), sheet);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_Option::BitBtn1Click);
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(12);
    choices->addWidget(RadioButton1, 0, 0);
    choices->addWidget(RadioButton2, 0, 1);
    choices->addWidget(RadioButton3, 1, 0);
    choices->addWidget(RadioButton4, 1, 1);
    choices->addWidget(BitBtn1, 0, 2, 2, 1, Qt::AlignVCenter);
    layout->addLayout(choices);

    // Style 3 has no picture: choosing it keeps the one shown.
    Notebook1 = new QStackedWidget(sheet);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setAccessibleName(QStringLiteral("风格预览"));
    // Page i-1 shows the picture for style i, so style indexes 0 to 2 match pages 0 to 2.
    for (int i = 1; i <= 3; ++i) {
        auto* picture = new QLabel(Notebook1);
        picture->setObjectName(QStringLiteral("Style%1").arg(i));
        picture->setFixedSize(PreviewWidth, PreviewHeight);
        picture->setFrameShape(QFrame::Box);
        picture->setPixmap(QPixmap(QStringLiteral(":/admin/Style%1.png").arg(i)));
        Notebook1->addWidget(picture);
    }
    Notebook1->setFixedSize(PreviewWidth, PreviewHeight);
    layout->addWidget(Notebook1, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void TFm_Option::buildFontPage() {
    QWidget* sheet = page(QStringLiteral("TabSheet4"), QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* group = new QGroupBox(QStringLiteral("系统字体"), sheet);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setVerticalSpacing(12);
    RB_SmallFont = new QRadioButton(QStringLiteral("小字体"), group);
    RB_SmallFont->setObjectName(QStringLiteral("RB_SmallFont"));
    RB_SmallFont->setChecked(true);
    RB_BigFont = new QRadioButton(QStringLiteral("大字体"), group);
    RB_BigFont->setObjectName(QStringLiteral("RB_BigFont"));
    cbxFontSize = new QComboBox(group);
    cbxFontSize->setObjectName(QStringLiteral("cbxFontSize"));
    for (const QString& size : FontSizes)
        cbxFontSize->addItem(size);
    // The size list is usable only while 大字体 is chosen; the two radio handlers switch it on and
    // off.
    cbxFontSize->setEnabled(false);
    connect(RB_SmallFont, &QRadioButton::clicked, this, &TFm_Option::RB_SmallFontClick);
    connect(RB_BigFont, &QRadioButton::clicked, this, &TFm_Option::RB_BigFontClick);
    // activated fires only on a choice made by the user, so the sizes set while loading do not
    // trigger a preview.
    connect(cbxFontSize, &QComboBox::activated, this, &TFm_Option::cbxFontSizeChange);
    grid->addWidget(RB_SmallFont, 0, 0);
    grid->addWidget(RB_BigFont, 1, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(labelFor(cbxFontSize, QStringLiteral("字号")));
    sizeRow->addWidget(cbxFontSize);
    sizeRow->addStretch();
    grid->addLayout(sizeRow, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch();
}

void TFm_Option::FormCreate() {
    // Defaults are set before loading so that a load that throws partway leaves sensible values
    // behind it.
    ShowDefaults();
    try {
        LoadSettings();
    } catch (const std::exception& e) {
        // The controls after the failing setting keep their defaults; the dialog opens all the same.
        vm::Application::ShowException(e);
    }
    PageControl1->setCurrentIndex(0);
    // This runs even when loading failed, using the global StyleIndex as it stood when the dialog
    // opened.
    ShowStyle(StyleIndex);
}

// What the dialog shows when nothing is stored, and for the controls a failed load does not reach.
void TFm_Option::ShowDefaults() {
    Edt_ProgramName->setText(ProductTitle);
    CBx_Exit->setChecked(false);
    Cbx_Max->setChecked(true);
    Cbx_TrayOn->setChecked(true);
    Cbx_SearchChange->setChecked(false);
    Cbx_GroupDisplayAll->setChecked(false);
    Cbx_SingleList->setChecked(false);
    Cbx_ShowCustomField2->setChecked(false);
    Cbx_ShowCustomField3->setChecked(false);
    Cbx_SortIndex->setCurrentIndex(0);
    Cbx_BirthAlert->setChecked(true);
    SE_BirthDays->setValue(0);
    Cbx_AutoBack->setChecked(false);
    Edt_DirName->setText(AutoBackPathValue);
    CbxPassLogin->setChecked(true);
    EdtUserName->setText(CurLoginName);
    RB_SmallFont->setChecked(true);
    cbxFontSize->setCurrentIndex(0);
    cbxFontSize->setEnabled(false);
}

// In the order of the settings table; a value that does not convert throws and ends the loading there.
void TFm_Option::LoadSettings() {
    Edt_ProgramName->setText(Settings::ProgramName.text(ProductTitle));
    CBx_Exit->setChecked(Settings::ExitTip.toBool());
    Cbx_Max->setChecked(Settings::MaxStart.toBool());
    Cbx_TrayOn->setChecked(Settings::TrayOn.toBool());
    Cbx_SearchChange->setChecked(Settings::SearchChange.toBool());
    Cbx_GroupDisplayAll->setChecked(Settings::GroupDisplayAll.toBool());
    // SingleList is read from the system parameters through DM_Main rather than from Settings, and
    // WriteSettings writes it back the same way.
    Cbx_SingleList->setChecked(vm::toBool(DM_Main->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0"))));
    Cbx_ShowCustomField2->setChecked(Settings::ShowCustomField2.toBool());
    Cbx_ShowCustomField3->setChecked(Settings::ShowCustomField3.toBool());
    const int sort = Settings::SortIndex.toInt();
    // A stored index outside the list, for example 7 with four entries, selects nothing (-1), and
    // WriteSettings then stores -1.
    Cbx_SortIndex->setCurrentIndex(sort >= 0 && sort < Cbx_SortIndex->count() ? sort : -1);
    Cbx_BirthAlert->setChecked(Settings::BirthAlert.toBool());
    // The spin edit holds 0 to 10 only.
    SE_BirthDays->setValue(vm::toIntDef(Settings::BirthDays.text().trimmed(), 0));
    Cbx_AutoBack->setChecked(Settings::AutoBack.toBool());
    Edt_DirName->setText(AutoBackPathValue);
    // Any stored value other than "1" leaves the box unchecked.
    CbxPassLogin->setChecked(DM_Main->GetSysParam(QStringLiteral("PassLogin"), QStringLiteral("1")) ==
                             QLatin1String("1"));
    EdtUserName->setText(CurLoginName);
    const QString style = Settings::FontSizeStyle.text();
    // "1" means the large font and "2" the small one. Any other value keeps the small font that
    // ShowDefaults chose.
    if (style == QLatin1String("1"))
        RB_BigFont->setChecked(true);
    else if (style == QLatin1String("2"))
        RB_SmallFont->setChecked(true);
    cbxFontSize->setEnabled(RB_BigFont->isChecked());
    // When the stored size is not in the list, findText returns -1 and no size is shown. With the
    // large font chosen, BtnOKClick then refuses OK until a size is picked.
    cbxFontSize->setCurrentIndex(cbxFontSize->findText(Settings::FontSize.text(), Qt::MatchExactly));
}

void TFm_Option::ShowStyle(int style) {
    // Style 3 has no page, so the picture stays as it was. A style outside 0 to 3 changes neither
    // the picture nor the buttons.
    if (style >= 0 && style < Notebook1->count())
        Notebook1->setCurrentIndex(style);
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    if (style >= 0 && style <= 3)
        buttons[style]->setChecked(true);
}

void TFm_Option::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_Option::FormShow() {
    // The data path goes into the hidden read-only field on the first show only.
    Edt_DBPath->setText(DataPath);
}

// Undoes the preview: the style is the stored one again (the one just applied after OK or "设置").
void TFm_Option::FormDestroy() {
    try {
        // When the stored skin cannot be read, the style last applied through this dialog is used
        // instead.
        StyleIndex = Settings::SkinIndex.toInt();
    } catch (const std::exception&) {
        StyleIndex = m_appliedStyle;
    }
}

int TFm_Option::GetSelectedStyle() const {
    // When no button is checked, the result is 0, the default style.
    if (RadioButton4->isChecked())
        return 3;
    if (RadioButton3->isChecked())
        return 2;
    if (RadioButton2->isChecked())
        return 1;
    return 0;
}

void TFm_Option::accept() {
    BtnOKClick();
}

void TFm_Option::BtnOKClick() {
    // The field is hidden and filled with CurLoginName, so this only stops OK when CurLoginName
    // was empty when the dialog was filled.
    if (EdtUserName->text().isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("用户名不能为空!"));
        return;
    }
    // An empty size would be stored and fail every window created afterwards.
    if (RB_BigFont->isChecked() && cbxFontSize->currentIndex() < 0) {
        vm::Dialogs::information(this, QStringLiteral("请选择字号!"));
        cbxFontSize->setFocus();
        return;
    }
    try {
        // The steps run in this order: settings, login name, PassLogin, font size, style. An
        // exception skips every step after the one that threw.
        WriteSettings();
        WriteLoginName();
        DM_Main->SetSysParam(QStringLiteral("PassLogin"), onOff(CbxPassLogin));
        WriteFontSize();
        ApplySelectedStyle();
    } catch (const std::exception& e) {
        // What the steps before wrote stays written; the dialog stays open.
        vm::Application::ShowException(e);
        return;
    }
    vm::FormDialog::accept();
}

void TFm_Option::WriteSettings() {
    Settings::ExitTip.write(onOff(CBx_Exit));
    Settings::ProgramName.write(Edt_ProgramName->text());
    Settings::MaxStart.write(onOff(Cbx_Max));
    Settings::TrayOn.write(onOff(Cbx_TrayOn));
    DM_Main->SetSysParam(QStringLiteral("SingleList"), onOff(Cbx_SingleList));
    Settings::GroupDisplayAll.write(onOff(Cbx_GroupDisplayAll));
    Settings::SearchChange.write(onOff(Cbx_SearchChange));
    // When no sort is selected, -1 is stored.
    Settings::SortIndex.writeInt(Cbx_SortIndex->currentIndex());
    Settings::ShowCustomField2.write(onOff(Cbx_ShowCustomField2));
    Settings::ShowCustomField3.write(onOff(Cbx_ShowCustomField3));
    Settings::BirthAlert.write(onOff(Cbx_BirthAlert));
    Settings::BirthDays.write(SE_BirthDays->text());
    Settings::AutoBackPath.write(Edt_DirName->text());
    // The global value is kept in step with the one just stored.
    AutoBackPathValue = Edt_DirName->text();
    Settings::AutoBack.write(onOff(Cbx_AutoBack));
}

// Only the signed-in user's row, and only while it is valid: a user removed meanwhile changes nothing.
void TFm_Option::WriteLoginName() {
    const QString loginName = EdtUserName->text();
    const qint64 changed =
        DM_Main->ADOC_NSM->execute(QStringLiteral("Update UserInfo Set LoginName=? Where UserID=? And IsValid=1"),
                                   {{QString(), loginName}, {QString(), CurUserID}});
    // When no valid row was changed, the shown login name is not kept and no message appears.
    if (changed == 1)
        CurLoginName = loginName;
}

void TFm_Option::WriteFontSize() {
    // The size is stored even when the small font is chosen, so it is kept for the next switch to
    // the large font.
    Settings::FontSize.write(cbxFontSize->currentText());
    if (RB_BigFont->isChecked()) {
        Settings::FontSizeStyle.write(QStringLiteral("1"));
        // BtnOKClick has already made sure a size is selected when the large font is chosen, so
        // the text is one of the listed sizes.
        if (m_host.setFontSize)
            m_host.setFontSize(vm::toInt(cbxFontSize->currentText()));
    } else if (RB_SmallFont->isChecked()) {
        Settings::FontSizeStyle.write(QStringLiteral("2"));
        if (m_host.setFontSize)
            m_host.setFontSize(9);
    }
}

void TFm_Option::ApplySelectedStyle() {
    // m_appliedStyle is set before the skin is stored. If writing the skin throws, the destructor
    // falls back to the style that was just applied.
    StyleIndex = GetSelectedStyle();
    if (m_host.applyStyle)
        m_host.applyStyle(StyleIndex);
    m_appliedStyle = StyleIndex;
    Settings::SkinIndex.writeInt(StyleIndex);
}

void TFm_Option::BtnCancelClick() {
    reject();
}

// Stays applied and stored even when the dialog is then cancelled.
void TFm_Option::BitBtn1Click() {
    try {
        ApplySelectedStyle();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

void TFm_Option::RadioButton1Click() {
    // The global StyleIndex changes at once, before any OK; FormDestroy restores the stored skin
    // unless it has been applied. The count check keeps style 3 from choosing a page.
    StyleIndex = GetSelectedStyle();
    if (StyleIndex < Notebook1->count())
        Notebook1->setCurrentIndex(StyleIndex);
}

void TFm_Option::RB_SmallFontClick() {
    cbxFontSize->setEnabled(false);
}

void TFm_Option::RB_BigFontClick() {
    cbxFontSize->setEnabled(true);
}

// A preview of the size on the dialog itself.
void TFm_Option::cbxFontSizeChange() {
    // The listed sizes always convert; the check only guards against text that is empty or not a
    // number.
    const int size = vm::toIntDef(cbxFontSize->currentText(), 0);
    if (size < 1)
        return;
    vm::setWindowFontSize(this, size);
}

void TFm_Option::Edt_DirNameEditButtons0Click() {
    QString folder;
    // Only a true result replaces the folder shown.
    if (BrowseForFolder(this, QStringLiteral("请选择文件自动备份目录"), QString(), folder))
        Edt_DirName->setText(folder);
}

namespace {
// QPointer becomes null when the dialog is destroyed, so the next ShowOptions after a close builds
// a new dialog.
QPointer<TFm_Option> OpenOptions;
}

void ShowOptions(const OptionsHost& host) {
    // A call made while the dialog is open brings the existing dialog to the front instead of
    // opening a second one.
    if (OpenOptions) {
        OpenOptions->raise();
        OpenOptions->activateWindow();
        OpenOptions->setFocus();
        return;
    }
    // Freed when it closes, also when showing it fails.
    std::unique_ptr<TFm_Option> dialog(new TFm_Option(host));
    // This is set before exec, so calls made while the dialog runs find it.
    OpenOptions = dialog.get();
    // When exec returns, the unique_ptr deletes the dialog; its destructor runs FormDestroy, which
    // resets StyleIndex.
    dialog->exec();
}

} // namespace client
