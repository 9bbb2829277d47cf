#pragma once

#include "platform/ui/FormDialog.h"

#include <QList>
#include <QVariant>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

// The sign-in dialog.
class TFm_Login : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_Login(QWidget* owner);

    // Signs in as the first valid user without asking (the database parameter PassLogin is "0").
    void AutoLogin();

    QComboBox* Edt_User = nullptr;
    QLineEdit* Edt_Pass = nullptr;
    QLabel* Lbl_Tip = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // OK checks the password and signs in; the dialog closes only then.
    void accept() override;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct UserRow {
        int userID = 0;
        QString userName;
        QString loginName;
        QString passWord;
        int userType = 1;
        int editRight = 0;
    };

    void buildPicture(QHBoxLayout* row);
    void buildFields(QVBoxLayout* column);
    void buildButtons(QVBoxLayout* column);
    void FormCreate();
    // The rows of ADOQ_Login: "Select * from UserInfo where IsValid=1 ".
    QList<UserRow> OpenLoginQuery() const;
    void AddDefaultAdministrator() const;
    bool PasswordMatches(const UserRow& row, const QString& typed) const;
    void SignIn(const UserRow& row, int editRight);

    QList<UserRow> ADOQ_Login;
};

} // namespace client
