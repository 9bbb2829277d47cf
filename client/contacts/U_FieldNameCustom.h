#pragma once

#include "platform/ui/FormDialog.h"

class QPushButton;

namespace vm {
class DataSource;
class DBEdit;
} // namespace vm

namespace client {

// The captions of the fixed contact fields in one AddressFieldCustom row: the row of a group (NewGroupID) or the
// shared row (0). A group without a row gets a new one with the default captions, stored only by OK.
class TFm_FieldNameCustom : public vm::FormDialog {
    Q_OBJECT
public:
    // fieldCustom: the data module's caption rows, open.
    TFm_FieldNameCustom(QWidget* parent, vm::DataSource* fieldCustom);
    ~TFm_FieldNameCustom() override;

    void SetNewGroupID(int newGroupId) { FNewGroupID = newGroupId; }
    vm::DBEdit* CaptionEdit(const QString& column) const;

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void accept() override;
    void reject() override;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void DropPending();

    vm::DataSource* m_fieldCustom;
    int FNewGroupID = 0;
    bool m_shownOnce = false;
    // The row in force before a new row was appended: the dataset returns to it when the new row is dropped.
    int m_previousRecNo = 0;
};

// Creates the dialog over the parent for the row of newGroupId, shows it modally, frees it.
void ShowFieldNameCustom(QWidget* parent, vm::DataSource* fieldCustom, int newGroupId);

} // namespace client
