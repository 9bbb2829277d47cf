#pragma once

#include "platform/ui/FormDialog.h"

class QPushButton;

namespace vm {
class Connection;
class Dataset;
class DataSource;
class DBEdit;
} // namespace vm

namespace client {

// The captions FieldName<first> to FieldName<last> of the one CustomField row, two to a line (odd numbers on the
// left). OK stores them; Cancel, Esc and the close box drop what was typed.
class CustomFieldDialog : public vm::FormDialog {
    Q_OBJECT
public:
    CustomFieldDialog(QWidget* parent, vm::Connection* connection, int first, int last);
    ~CustomFieldDialog() override;

    vm::Dataset* ADOQ_CustomField = nullptr;
    vm::DataSource* DS_CustomField = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The edit of FieldName<number>.
    vm::DBEdit* CaptionEdit(int number) const;
    // "自定义字段" + the number in Chinese numerals + "名称".
    static QString CaptionLabel(int number);

    void accept() override;
    void reject() override;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormCreate();
    void DropPending();
};

} // namespace client
