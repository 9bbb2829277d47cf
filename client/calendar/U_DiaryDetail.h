#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QPushButton;

namespace vm {
class DataSource;
class DBCheckBox;
class DBDateEdit;
class DBMemo;
} // namespace vm

namespace client {

// "理财日记": edits the current row of the calendar's diary query through its data source. Without edit right it
// only shows the row.
class TFm_DiaryDetail : public vm::FormDialog {
    Q_OBJECT
public:
    static constexpr int ContentBytes = 3000;

    TFm_DiaryDetail(QWidget* parent, vm::DataSource* DS_Diary, bool canEdit);

    QLabel* Label1 = nullptr;
    vm::DBDateEdit* MyDBDateTimeEdit1 = nullptr;
    vm::DBCheckBox* CheckBox1 = nullptr;
    QLabel* Label2 = nullptr;
    vm::DBMemo* DBMemo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // Closing by the title bar or Esc cancels, as "取消(&C)" does.
    void reject() override;
    void accept() override;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    vm::DataSource* m_source;
    bool m_done = false;
};

} // namespace client
