#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

// The server-address dialog: where the connection server is and which two ports the exchange uses.
class TFm_ServerSet : public QDialog {
    Q_OBJECT
public:
    explicit TFm_ServerSet(QWidget* parent = nullptr);

    QLineEdit* Edt_Server = nullptr;
    QLineEdit* EdtServerPort = nullptr;
    QLineEdit* EdtClientPort = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    void Btn_OkClick();

private:
    void buildFields();
    void buildButtons();
    void FormCreate();
    QLineEdit* addPortEdit(const QString& caption, const QString& name, int row);

    QGridLayout* m_fields = nullptr;
};

} // namespace client
