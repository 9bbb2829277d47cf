#pragma once

#include "platform/ui/FormDialog.h"

#include <QColor>
#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vm {
class Connection;
class DataSource;
class Dataset;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBDateEdit;
} // namespace vm

namespace client {

// What the contact dialog works on, all handed in by its opener: the list's contact source (in insert or edit
// state on the row to show), the lists of the two lookup boxes, the two caption rows and the connection.
struct ContactEditSources {
    vm::DataSource* contact = nullptr;     // DS_Contact
    vm::DataSource* sexDic = nullptr;      // DS_SexDic
    vm::DataSource* group = nullptr;       // DS_Group
    vm::DataSource* customField = nullptr; // DS_CustomField: FieldName1-50
    vm::DataSource* fieldCustom = nullptr; // DS_FieldCustom: the caption row in force
    vm::Connection* connection = nullptr;
    QColor photoListColor; // the skin's colour 3: background of the photo thumbnails
};

class AttachmentPage;
class ContactRecordsPage;
class PhotoPage;

// The tables whose rows belong to a contact and may be stored before the contact has a key.
enum class ChildTable { Pic, Accessories, ContactInfo };

// One contact entered or changed, on the list's own row. Photos, attachments and records of a contact that has
// no key yet are stored with owner -1; the dialog keeps the keys of those it stored, and gives only those the new
// key, or removes only those when their contact is not saved. Rows of other clients with owner -1 are left alone.
class TFm_ContactEdit : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_ContactEdit(QWidget* owner, const ContactEditSources& sources);
    ~TFm_ContactEdit() override;

    // The owner of the children on show: -1 while the contact is new, else its ContactManID.
    int FContactManID = -1;
    // [System]SavePos when the dialog was created.
    QString SavePos;

    vm::Dataset* ADOQ_Contact = nullptr;
    vm::Dataset* ADOQTmp = nullptr;
    vm::Dataset* ADOQ_Pic = nullptr;
    vm::Dataset* ADOQ_Accessories = nullptr;
    vm::Dataset* ADOQ_ContactInfo = nullptr;
    vm::DataSource* DS_ContactInfo = nullptr;

    QTabWidget* PageControl1 = nullptr;
    PhotoPage* PhotoSheet = nullptr;                   // "照片"
    AttachmentPage* AttachmentSheet = nullptr;         // "附件"
    ContactRecordsPage* RecordsSheet = nullptr;        // "联系记录"
    vm::DBLookupComboBox* DBLookupComboBox1 = nullptr; // Sex
    vm::DBLookupComboBox* DBLookupComboBox2 = nullptr; // GroupID
    vm::DBDateEdit* DBDateEdit1 = nullptr;             // BirthDay
    vm::DBEdit* DBEdit_Address = nullptr;
    vm::DBEdit* DBEdit_Email = nullptr;
    vm::DBEdit* DBEdit_Url = nullptr;
    vm::DBMemo* DBMemo_Remark2 = nullptr;
    vm::DBMemo* DBMemo_CustomField40 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "…" beside EMail
    QToolButton* SpeedButton2 = nullptr; // "…" beside Address
    QToolButton* BitBtn4 = nullptr;      // "…" beside Url
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BitBtn2 = nullptr;

    bool CanEdit() const { return m_canEdit; }

    // Sets FContactManID and reopens the three child lists on it; run on show and after every move.
    void LoadContactChildren();
    // The statement that lists a table's rows of FContactManID: for a new contact, only the rows this dialog
    // stored. The photo, attachment and record pages reopen their lists with it.
    QString ChildRowsStatement(ChildTable table) const;
    // A page stored a row with owner -1 (key: its PicID, AccessoriesID or ContactID): the dialog takes charge of it.
    void RegisterNewChildRow(ChildTable table, qint64 key);
    QList<qint64> NewChildRows(ChildTable table) const;

    // True when another contact has one of the non-empty Name, MobilePhone, PersonPhone or FaxNum; kind is 1-4
    // for the first of them equal byte for byte in the first row found, else 0.
    bool FindDuplicateContact(int contactManId, const QString& name, const QString& mobilePhone,
                              const QString& personPhone, const QString& faxNum, int& kind);
    static const QString DuplicateStatement;
    static QString DuplicateQuestion(int kind);

public Q_SLOTS:
    void BtnOkClick();
    void BitBtn2Click();
    void BtnPriorClick();
    void BtnNextClick();
    void BitBtn4Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

Q_SIGNALS:
    // The child lists were reopened: the pages rebuild what they show.
    void childrenLoaded();

public:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CreatePages();
    QWidget* CreateBasicPage();
    QWidget* CreateCustomPage();
    QWidget* CreateCustom2Page();
    QWidget* CreateCustom3Page();
    int AddCustomFieldPairs(QGridLayout* grid, QWidget* page, int first, int last);
    void CreateBottomRow();
    vm::DBEdit* FieldEdit(const QString& field, QWidget* parent);
    QLabel* FixedCaption(const QString& field, QWidget* parent);
    QLabel* CustomCaption(int number, QWidget* parent);
    void ApplyEditRight();
    void RememberLoadedName();
    void CompletePinyinInitials();

    // Paging: the row left is ended (posted, or dropped when it is a new row nobody filled in) before the move.
    void Page(bool forward);
    void LeaveRow();
    bool IsUntouchedNewRow() const;
    void UpdatePagingButtons(bool movedForward);
    // Gives this dialog's -1 rows the contact's key; they stay tracked when that fails.
    void RehomeNewChildRows(int contactManId);
    void PurgeNewChildRows();
    bool HasNewChildRows() const;

    ContactEditSources m_sources;
    bool m_canEdit = false;
    bool m_shownOnce = false;
    bool m_restoreAutoEdit = false;
    // The name the row had when it came on screen; a PY that holds its initials follows a new name.
    QString m_loadedName;
    // The key of the new contact once stored while its rows still wait for it (a re-homing that failed).
    int m_savedOwner = 0;
    QList<qint64> m_newPic;
    QList<qint64> m_newAccessories;
    QList<qint64> m_newContactInfo;
};

// The contact dialog while it is shown; the record dialog reaches the record list through it.
extern TFm_ContactEdit* Fm_ContactEdit;

// Creates the dialog over the owner, shows it modally with Fm_ContactEdit set, frees it.
void ShowContactEdit(QWidget* owner, const ContactEditSources& sources);

} // namespace client
