#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace server {

// The port dialog: the listener's port and the port the record answer goes to.
class TFm_Set : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Set(QWidget* parent = nullptr);

    QLineEdit* EdtServerPort = nullptr;
    QLineEdit* EdtClientPort = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

public Q_SLOTS:
    void BtnOKClick();

private:
    void createFields(QVBoxLayout* layout);
    void createButtons(QVBoxLayout* layout);
};

void ShowPortDialog(QWidget* parent);

} // namespace server
