#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QPushButton;

namespace vm {
class DataSource;
class DBEdit;
class DBMemo;
} // namespace vm

namespace client {

// The name and remark of the manager's current template, edited in place.
class TFm_ReportDetail : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_ReportDetail(QWidget* parent, vm::DataSource* DS_Report);

    QLabel* Label1 = nullptr;
    vm::DBEdit* DBEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    vm::DBMemo* DBMemo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    vm::DataSource* m_source;
    bool m_closing = false;
};

} // namespace client
