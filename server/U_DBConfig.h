#pragma once

#include "platform/ui/FormDialog.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vm {
class Connection;
}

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
    QPushButton* Btn_TestConn = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    QString provider() const;
    // The connection string the four edits give.
    QString connectionString() const;
    bool isConnected() const;

    // OK writes the four edits, unchecked and untested, then closes.
    void accept() override;

public Q_SLOTS:
    void Btn_TestConnClick();
    void BtnOKClick();

private:
    void createFields(QVBoxLayout* layout);
    void createButtons(QVBoxLayout* layout);
    void ProviderChange();

    std::unique_ptr<vm::Connection> ADOC;
};

void ShowDBConfigDialog(QWidget* parent);

} // namespace server
