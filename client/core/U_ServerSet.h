#pragma once

#include "platform/ui/FormDialog.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

// The server-address dialog: where the connection server is and which two ports the exchange uses.
class TFm_ServerSet : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_ServerSet(QWidget* parent);

    QLineEdit* Edt_Server = nullptr;
    QLineEdit* EdtServerPort = nullptr;
    QLineEdit* EdtClientPort = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    // OK writes the three texts back unchecked, then closes.
    void accept() override;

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
