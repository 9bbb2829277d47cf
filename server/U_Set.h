#pragma once

#include "platform/ui/FormDialog.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace server {

// The port dialog: the listener's port and the port the record answer goes to.
class TFm_Set : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_Set(QWidget* parent);

    QLineEdit* EdtServerPort = nullptr;
    QLineEdit* EdtClientPort = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    // OK writes both ports, unchecked (an empty edit stores an empty value), then closes.
    void accept() override;

public Q_SLOTS:
    void BtnOKClick();

private:
    void createFields(QVBoxLayout* layout);
    void createButtons(QVBoxLayout* layout);
};

void ShowPortDialog(QWidget* parent);

} // namespace server
