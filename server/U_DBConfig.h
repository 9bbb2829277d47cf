#pragma once

#include "platform/ui/FormDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace server {

// The database the clients are sent to: engine, server (or SQLite file), database, login and password.
class TFm_DBConfig : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_DBConfig(QWidget* parent);
    ~TFm_DBConfig() override;

    QComboBox* Cbx_Provider = nullptr;
    QLineEdit* EdtDBServer = nullptr;
    QLineEdit* EdtDBName = nullptr;
    QLineEdit* EdtUserName = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    // Shown while the SQLite file lies on a network share.
    QLabel* Lbl_NetWarning = nullptr;
    QPushButton* Btn_TestConn = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    QString provider() const;
    // The connection string the four edits give.
    QString connectionString() const;
    // Whether the last connection test connected (its connection, made on a thread of its own, is closed again).
    bool isConnected() const;
    // The box text of a failed connection test, with its reason.
    static QString TestFailedText(const QString& reason);

    // OK writes the four edits, unchecked and untested, then closes.
    void accept() override;
    // Not while the connection test runs.
    void reject() override;

public Q_SLOTS:
    void Btn_TestConnClick();
    void BtnOKClick();

private:
    void createFields(QVBoxLayout* layout);
    void createButtons(QVBoxLayout* layout);
    void ProviderChange();
    void ShowNetworkWarning();
    void setTesting(bool on);

    bool m_testing = false;
    bool m_connected = false;
};

void ShowDBConfigDialog(QWidget* parent);

} // namespace server
