/*
 * The sign-in dialog: a drawn picture beside a user list and a password box, then OK and Cancel.
 * On creation it loads the valid UserInfo rows, adds a default Admin when there are none, and
 * preselects the last login name kept in the registry. OK, or Enter in either box, looks the
 * chosen name up in the loaded rows and checks the typed password against the stored hash,
 * upgrading an outdated hash on the way. It then fills the current-user globals and closes.
 * AutoLogin signs in without any input, and Cancel rejects.
 */
#include "client/core/U_Login.h"

#include "client/core/ClientLog.h"
#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusMover.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace client {

namespace {

// The shared connection of the data module, so DM_Main must be set before this dialog is built.
vm::Connection* connection() {
    return DM_Main->ADOC_NSM;
}

// The picture beside the fields: a person before a blue card.
QPixmap loginPicture() {
    QPixmap pixmap(96, 120);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient card(0, 0, 0, 120);
    card.setColorAt(0, QColor(0xE3, 0xEE, 0xFD));
    card.setColorAt(1, QColor(0x6B, 0x85, 0xDC));
    p.setPen(QPen(QColor(0x3A, 0x5F, 0xB0), 1));
    p.setBrush(card);
    p.drawRoundedRect(QRectF(2, 2, 92, 116), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 220));
    p.drawEllipse(QPointF(48, 44), 17, 17);
    // Qt angles count sixteenths of a degree, so 180 * 16 is a half turn: the upper half of a 60
    // px circle forms the shoulders below the head centred at y 44.
    p.drawChord(QRectF(18, 66, 60, 60), 0, 180 * 16);
    return pixmap;
}

} // namespace

TFm_Login::TFm_Login(QWidget* owner) : vm::FormDialog(owner, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 12);
    row->setSpacing(16);
    buildPicture(row);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    buildFields(column);
    buildButtons(column);
    row->addLayout(column);
    vm::FocusMover::install(this);
    // Installed after the focus mover, so Enter in the two boxes reaches this form first.
    qApp->installEventFilter(this);
    // Runs after the widgets exist, because it fills Edt_User and toggles Lbl_Tip.
    FormCreate();
    Edt_Pass->setFocus();
}

void TFm_Login::buildPicture(QHBoxLayout* row) {
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(loginPicture());
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
}

void TFm_Login::buildFields(QVBoxLayout* column) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    auto* userLabel = new QLabel(QStringLiteral("用户名："), this);
    Edt_User = new QComboBox(this);
    Edt_User->setObjectName(QStringLiteral("Edt_User"));
    Edt_User->setEditable(false);
    Edt_User->setMinimumWidth(160);
    userLabel->setBuddy(Edt_User);
    auto* passLabel = new QLabel(QStringLiteral("密  码："), this);
    Edt_Pass = new QLineEdit(this);
    Edt_Pass->setObjectName(QStringLiteral("Edt_Pass"));
    Edt_Pass->setEchoMode(QLineEdit::Password);
    Edt_Pass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    passLabel->setBuddy(Edt_Pass);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(Edt_User, 0, 1);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(Edt_Pass, 1, 1);
    column->addLayout(grid);

    // Shown only when FirstRun is set (see FormCreate).
    Lbl_Tip = new QLabel(QStringLiteral("系统初始密码为空，直接点确定登录！"), this);
    Lbl_Tip->setObjectName(QStringLiteral("Lbl_Tip"));
    Lbl_Tip->setStyleSheet(QStringLiteral("color: red;"));
    column->addWidget(Lbl_Tip);
    column->addStretch();
}

void TFm_Login::buildButtons(QVBoxLayout* column) {
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter is the form's own: it moves between the controls, and confirms in the two boxes.
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    column->addLayout(buttonRow());
}

// An empty result adds the default administrator and reads the rows again. If several rows share
// the last login name, the last of them stays selected; if none matches, the combo keeps the item
// it selected when the first was added.
void TFm_Login::FormCreate() {
    Lbl_Tip->setVisible(FirstRun);
    ADOQ_Login = OpenLoginQuery();
    if (ADOQ_Login.isEmpty()) {
        AddDefaultAdministrator();
        ADOQ_Login = OpenLoginQuery();
    }
    const QString lastLogin = ReadRegString(QStringLiteral("LoginName"));
    for (const UserRow& row : ADOQ_Login) {
        Edt_User->addItem(row.loginName);
        if (row.loginName == lastLogin)
            Edt_User->setCurrentIndex(Edt_User->count() - 1);
    }
}

// Each row is copied into a UserRow, so the dataset can close when it goes out of scope and the
// dialog keeps only the copies.
QList<TFm_Login::UserRow> TFm_Login::OpenLoginQuery() const {
    vm::Dataset query;
    query.setObjectName(QStringLiteral("ADOQ_Login"));
    query.setConnection(connection());
    query.setSql(QStringLiteral("Select * from UserInfo where IsValid=1 "));
    query.open();
    QList<UserRow> rows;
    for (; !query.eof(); query.next()) {
        UserRow row;
        row.userID = query.fieldByName(QStringLiteral("UserID"))->asInteger();
        row.userName = query.fieldByName(QStringLiteral("UserName"))->asString();
        row.loginName = query.fieldByName(QStringLiteral("LoginName"))->asString();
        row.passWord = query.fieldByName(QStringLiteral("PassWord"))->asString();
        row.userType = query.fieldByName(QStringLiteral("UserType"))->asInteger();
        row.editRight = query.fieldByName(QStringLiteral("EditRight"))->asInteger();
        rows.append(row);
    }
    return rows;
}

// No password: the stored value is the hash of the empty text.
void TFm_Login::AddDefaultAdministrator() const {
    // UserType 0 with IsValid 1 and EditRight 1; BitBtn1Click gives a type 0 user the editing
    // right whatever the column says.
    connection()->execute(
        QStringLiteral("Insert into UserInfo (UserName, LoginName, PassWord, UserType, IsValid, EditRight) "
                       "values (?, ?, ?, 0, 1, 1)"),
        {{QString(), QStringLiteral("系统管理员")},
         {QString(), QStringLiteral("Admin")},
         {QString(), PasswordHash::hash(QString())}});
}

// A name that is not among the loaded rows returns with no message. A user of type 0 always signs
// in with editing right 1, and anyone else gets their EditRight column.
void TFm_Login::BitBtn1Click() {
    const QString chosen = Edt_User->currentText();
    if (chosen.trimmed().isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("请选择用户名！"));
        return;
    }
    const auto row =
        std::find_if(ADOQ_Login.cbegin(), ADOQ_Login.cend(), [&](const UserRow& r) { return r.loginName == chosen; });
    if (row == ADOQ_Login.cend())
        return;
    // The typed text is trimmed before the check, so " abc " is checked and, when upgraded, hashed
    // as "abc".
    if (!PasswordMatches(*row, Edt_Pass->text().trimmed())) {
        vm::Dialogs::information(this, QStringLiteral("密码错误！"));
        return;
    }
    SignIn(*row, row->userType == 0 ? 1 : row->editRight);
    WriteRegString(QStringLiteral("LoginName"), chosen);
    // The base accept is called directly: the overridden accept() would come back into
    // BitBtn1Click.
    vm::FormDialog::accept();
}

// Any accept, from the OK button or elsewhere, goes through the password check first.
void TFm_Login::accept() {
    BitBtn1Click();
}

// A password still in the old scrambled form, or hashed with fewer iterations than today, is accepted and replaced
// by a fresh hash.
bool TFm_Login::PasswordMatches(const UserRow& row, const QString& typed) const {
    if (!PasswordHash::matches(typed, row.passWord))
        return false;
    if (!PasswordHash::needsUpgrade(row.passWord))
        return true;
    try {
        connection()->execute(QStringLiteral("Update UserInfo Set PassWord=? Where UserID=?"),
                              {{QString(), PasswordHash::hash(typed)}, {QString(), row.userID}});
    } catch (const vm::DbError& e) {
        // The old form stays and still signs in.
        qCWarning(lcClient).noquote() << "password of user" << row.userID << "not upgraded:" << e.message();
    }
    // Reached both after a successful upgrade and after a logged failure, so a stale hash never
    // blocks signing in.
    return true;
}

void TFm_Login::SignIn(const UserRow& row, int editRight) {
    LoggedIn = true;
    CurLoginName = row.loginName;
    CurUserName = row.userName;
    CurUserID = row.userID;
    CurUserType = row.userType;
    CurEditRight = editRight;
}

// Nobody is signed in afterwards, so the start-up ends the program.
void TFm_Login::BitBtn2Click() {
    reject();
}

// Uses the first row in the query's order with editing right 1. With no valid user nobody is
// signed in and LoggedIn is left as it was.
void TFm_Login::AutoLogin() {
    const QList<UserRow> rows = OpenLoginQuery();
    if (!rows.isEmpty())
        SignIn(rows.first(), 1);
}

// Installed on the application, so it sees key presses for every widget but acts only on those of
// the two boxes. Enter there is consumed even when the check fails, so it never reaches the focus
// mover.
bool TFm_Login::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edt_User || watched == Edt_Pass)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace client
