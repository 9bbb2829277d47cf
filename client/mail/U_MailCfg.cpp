/*
 * Edits the MailCfg table through a single-page dialog whose DBEdit controls are bound to
 * DS_MailCfg and so to the current row of ADOQ_MailCfg. The constructor builds the dataset and its
 * source first, then the page, then opens the table in FormCreate. An empty table gets an appended
 * blank row when the user may edit. Leaving the address field can fill in the server from the
 * address's domain. OK posts a pending edit or insert, while Cancel and the destructor discard
 * one. m_closing keeps the focus-out handler from reopening the row once the dialog is closing.
 */
#include "client/mail/U_MailCfg.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/ui/Application.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace client {

TFm_MailCfg::TFm_MailCfg(QWidget* parent, vm::Connection* connection) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_MailCfg"));
    setWindowTitle(QStringLiteral("邮件帐户设置"));
    // Only an edit right of exactly 1 allows writing; every other value makes the dialog read
    // only.
    m_readOnly = CurEditRight != 1;

    ADOQ_MailCfg = new vm::Dataset(this);
    ADOQ_MailCfg->setObjectName(QStringLiteral("ADOQ_MailCfg"));
    ADOQ_MailCfg->setConnection(connection);
    DS_MailCfg = new vm::DataSource(ADOQ_MailCfg, this);
    DS_MailCfg->setObjectName(QStringLiteral("DS_MailCfg"));
    // Without edit right nothing typed reaches the row: the controls stay read only.
    DS_MailCfg->setAutoEdit(!m_readOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // Runs after DS_MailCfg exists because addField binds each new edit to it.
    buildPage();
    layout->addWidget(PageControl1);
    layout->addLayout(buttonRow());
    okButton()->setObjectName(QStringLiteral("Btn_Ok"));
    cancelButton()->setObjectName(QStringLiteral("Btn_Cancel"));

    // The table is opened last, after every control is bound, so the controls show the row as soon
    // as it is read.
    FormCreate();
}

// An edit or insert still pending when the dialog goes is cancelled rather than left open on the
// dataset.
TFm_MailCfg::~TFm_MailCfg() {
    CancelPending();
}

void TFm_MailCfg::buildPage() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 14, 12, 14);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    Edt_SenderName =
        addField(page, 0, QStringLiteral("姓名"), QStringLiteral("Edt_SenderName"), QStringLiteral("SenderName"));
    Edt_MailAddress =
        addField(page, 1, QStringLiteral("邮件地址"), QStringLiteral("Edt_MailAddress"), QStringLiteral("MailAddress"));
    Edt_SmtpAddress = addField(page, 2, QStringLiteral("发送邮件服务器(SMTP)"), QStringLiteral("Edt_SmtpAddress"),
                               QStringLiteral("MailServer"));
    Edt_UserName =
        addField(page, 3, QStringLiteral("账号"), QStringLiteral("Edt_UserName"), QStringLiteral("MailUser"));
    Edt_Pass = addField(page, 4, QStringLiteral("密码"), QStringLiteral("Edt_Pass"), QStringLiteral("MailPass"));
    Edt_Pass->setEchoMode(QLineEdit::Password);
    Edt_Pass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The filter routes the address field's focus-out to eventFilter and from there to
    // Edt_MailAddressExit.
    Edt_MailAddress->installEventFilter(this);
    PageControl1->addTab(page, QStringLiteral("帐户属性"));
}

vm::DBEdit* TFm_MailCfg::addField(QWidget* page, int row, const QString& caption, const QString& name,
                                  const QString& field) {
    auto* label = new QLabel(caption, page);
    auto* edit = new vm::DBEdit(page);
    edit->setObjectName(name);
    edit->setMinimumWidth(220);
    edit->setDataSource(DS_MailCfg);
    edit->setDataField(field);
    label->setBuddy(edit);
    // The cast relies on buildPage giving the page its QGridLayout before any addField call.
    auto* grid = static_cast<QGridLayout*>(page->layout());
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

void TFm_MailCfg::FormCreate() {
    ADOQ_MailCfg->setSql(QStringLiteral("Select * from MailCfg "));
    ADOQ_MailCfg->open();
    // An empty table gets one blank row to type into, but only with edit right; read only, the
    // controls stay empty.
    if (ADOQ_MailCfg->isEmpty() && !m_readOnly)
        ADOQ_MailCfg->append();
}

bool TFm_MailCfg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edt_MailAddress && event->type() == QEvent::FocusOut)
        Edt_MailAddressExit();
    // The event is always passed on, so the field still handles its own focus change.
    return vm::FormDialog::eventFilter(watched, event);
}

// The domain of the address names the server when none is entered; an entered server is never replaced.
void TFm_MailCfg::Edt_MailAddressExit() {
    // The focus also leaves the field when the dialog closes: the row is settled by then.
    if (m_readOnly || m_closing)
        return;
    const QString address = Edt_MailAddress->text();
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')) || !Edt_SmtpAddress->text().trimmed().isEmpty())
        return;
    // Only a browsed row needs edit(); an appended row is already in Insert state and takes the
    // value directly.
    if (ADOQ_MailCfg->state() == vm::Dataset::State::Browse)
        ADOQ_MailCfg->edit();
    // The domain is cut from the untrimmed text after the first '@'. "x@y" gives "y", and "a@b@c"
    // gives "b@c".
    ADOQ_MailCfg->fieldByName(QStringLiteral("MailServer"))
        ->setValue(address.mid(address.indexOf(QLatin1Char('@')) + 1));
}

void TFm_MailCfg::accept() {
    if (m_readOnly) {
        reject();
        return;
    }
    const auto state = ADOQ_MailCfg->state();
    if (state == vm::Dataset::State::Edit || state == vm::Dataset::State::Insert) {
        try {
            // A post happens only when something is pending, so OK on an untouched row writes
            // nothing.
            ADOQ_MailCfg->post();
        } catch (const std::exception& e) {
            // The dialog stays open with what was typed.
            vm::Application::ShowException(e);
            return;
        }
    }
    // Set only after a successful post, so a failed post leaves the address handler working while
    // the dialog stays open.
    m_closing = true;
    vm::FormDialog::accept();
}

void TFm_MailCfg::reject() {
    // Set before cancelling, so a focus-out during closing cannot put the row back into Edit.
    m_closing = true;
    CancelPending();
    vm::FormDialog::reject();
}

// Shared by reject and the destructor. After an accept the row is already posted, so this does
// nothing.
void TFm_MailCfg::CancelPending() {
    const auto state = ADOQ_MailCfg->state();
    if (state == vm::Dataset::State::Edit || state == vm::Dataset::State::Insert)
        ADOQ_MailCfg->cancel();
}

void ShowMailConfig(QWidget* parent) {
    // Bound to the main data module's connection and shown modally; the dialog lives only for this
    // call.
    TFm_MailCfg dialog(parent, DM_Main->ADOC_NSM);
    dialog.exec();
}

} // namespace client
