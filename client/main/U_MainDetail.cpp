/*
 * Builds and drives the collapsible contact detail panel under the main grid. The panel has a
 * title bar with two arrows and a clickable label, and four tab pages of read-only fields bound to
 * the current contact, laid out from one table. Beside the pages sit a photo area and a tab
 * holding the contact's records grid. FDetailState 1 means open and 2 means closed. A click on the
 * title flips the state, stores it in the settings and resizes the splitter. Each change of
 * current contact, or of its Name, runs DBEdit1Change. That requeries the contact's records and
 * picture for its key and shows the photo, but only while the panel is open. CreateDetailPanel
 * binds to DS_Contact, DS_CustomField and DS_ContactInfo, so these must already exist.
 */
#include "client/main/U_Main.h"

#include "client/contacts/ContactRecordsPage.h"
#include "client/contacts/PhotoImage.h"
#include "client/core/Settings.h"
#include "client/core/U_DM.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBLabel.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace client {

namespace {

// Height given to the panel's splitter pane when open; the closed height is the 21-pixel title bar
// plus one pixel.
constexpr int DetailOpenHeight = 282;
constexpr int DetailClosedHeight = 22;
constexpr int DetailDesignedHeight = 280;
constexpr int TitleHeight = 21;
constexpr int PicPanelWidth = 205;
const char* const FieldCustomProperty = "fieldCustomCaption";

// The title label: its click and hover go to the window's handlers.
class TitleLabel : public QLabel {
public:
    // A click fires only when a left press is followed by a left release inside the label;
    // releasing outside cancels it.
    TitleLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    std::function<void()> clicked, entered, left;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click =
            m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (click && clicked)
            clicked();
    }
    void enterEvent(QEnterEvent*) override {
        if (entered)
            entered();
    }
    void leaveEvent(QEvent*) override {
        if (left)
            left();
    }

private:
    bool m_pressed = false;
};

// One value of the panel: page (0-3), row and column of the page's grid, the contact column, the columns it
// spans, and whether it is a memo. The caption comes from the caption row of the column (Sex for the sex's name)
// or, for a custom field, from FieldNameN of the custom captions.
struct DetailField {
    int page;
    int row;
    int column;
    QString field;
    int span;
    bool memo;
};

// Maps a contact column to the caption row's column. For example, "CustomField12" gives mid(11) =
// "12", so the caption column is "FieldName12"; "SexName" gives "Sex"; any other name is returned
// unchanged.
QString CaptionColumn(const QString& field) {
    if (field == QLatin1String("SexName"))
        return QStringLiteral("Sex");
    if (field.startsWith(QLatin1String("CustomField")))
        return QStringLiteral("FieldName") + field.mid(11);
    return field;
}

bool IsCustomCaption(const QString& field) {
    return field.startsWith(QLatin1String("CustomField"));
}

// Page 0 places the 22 basic names three to a row, so index i goes to row i/3, column i%3. "EMail"
// (i = 12) lands at row 4, column 0, and "CustomField6" (i = 21) at row 7, column 0. That leaves
// row 7 free from column 1 on for Remark2, spanning two. Page 1 holds fields 7–20 two to a row,
// page 2 holds 21–38 two to a row with 39 and the memo 40 full width below, and page 3 holds 41–50
// one per row.
std::vector<DetailField> DetailFields() {
    std::vector<DetailField> fields;
    const char* const basic[] = {"Name",         "SexName",      "BirthDay",     "Address",      "ZipCode",
                                 "CorpName",     "CorpPhone",    "CorpPhone2",   "FaxNum",       "PersonPhone",
                                 "PersonPhone2", "MobilePhone",  "EMail",        "Url",          "OICQ",
                                 "MSN",          "CustomField1", "CustomField2", "CustomField3", "CustomField4",
                                 "CustomField5", "CustomField6"};
    int i = 0;
    for (const char* name : basic) {
        fields.push_back({0, i / 3, i % 3, QString::fromLatin1(name), 1, false});
        ++i;
    }
    fields.push_back({0, 7, 1, QStringLiteral("Remark2"), 2, true});
    const auto custom = [](int n) { return QStringLiteral("CustomField") + QString::number(n); };
    for (int n = 7; n <= 20; ++n)
        fields.push_back({1, (n - 7) / 2, (n - 7) % 2, custom(n), 1, false});
    for (int n = 21; n <= 38; ++n)
        fields.push_back({2, (n - 21) / 2, (n - 21) % 2, custom(n), 1, false});
    fields.push_back({2, 9, 0, custom(39), 2, false});
    fields.push_back({2, 10, 0, custom(40), 2, true});
    for (int n = 41; n <= 50; ++n)
        fields.push_back({3, n - 41, 0, custom(n), 1, false});
    return fields;
}

QWidget* DetailPage(const char* name, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

QGridLayout* PageGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    return grid;
}

} // namespace

void TFm_Main::CreateDetailPanel() {
    auto* panelLayout = new QVBoxLayout(Pnl_Detail);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // Closed, the panel is its title bar alone.
    Pnl_Detail->setMinimumHeight(DetailClosedHeight);

    Panel8 = new QFrame(Pnl_Detail);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFixedHeight(TitleHeight);
    auto* title = new QHBoxLayout(Panel8);
    title->setContentsMargins(4, 0, 4, 0);
    title->setSpacing(2);
    const auto arrow = [this](const char* name, QStyle::StandardPixmap glyph) {
        auto* image = new QLabel(Panel8);
        image->setObjectName(QString::fromLatin1(name));
        image->setPixmap(QApplication::style()->standardIcon(glyph).pixmap(16, 16));
        image->setFixedSize(16, 16);
        return image;
    };
    ImgRIght = arrow("ImgRIght", QStyle::SP_ArrowRight);
    ImgDown = arrow("ImgDown", QStyle::SP_ArrowDown);
    auto* label = new TitleLabel(QStringLiteral("联系人详细"), Panel8);
    label->setObjectName(QStringLiteral("LblAccountTotal"));
    label->setStyleSheet(QStringLiteral("color: #0000FF;"));
    label->clicked = [this] { LblAccountTotalClick(); };
    label->entered = [this] { LblAccountTotalMouseEnter(); };
    label->left = [this] { LblAccountTotalMouseLeave(); };
    LblAccountTotal = label;
    title->addWidget(ImgRIght);
    title->addWidget(ImgDown);
    title->addWidget(LblAccountTotal);
    title->addStretch(1);
    panelLayout->addWidget(Panel8);

    auto* body = new QWidget(Pnl_Detail);
    body->setObjectName(QStringLiteral("Pnl_DetailBody"));
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 1, 0, 1);
    bodyLayout->setSpacing(2);
    panelLayout->addWidget(body, 1);

    PC1 = new QTabWidget(body);
    PC1->setObjectName(QStringLiteral("PC1"));
    bodyLayout->addWidget(PC1, 1);

    Pnl_Pic = new QFrame(body);
    Pnl_Pic->setObjectName(QStringLiteral("Pnl_Pic"));
    Pnl_Pic->setFixedWidth(PicPanelWidth);
    auto* picCaption = new QLabel(QStringLiteral("照片"), Pnl_Pic);
    picCaption->setObjectName(QStringLiteral("Pnl_PicCaption"));
    picCaption->setAlignment(Qt::AlignCenter);
    auto* picLayout = new QVBoxLayout(Pnl_Pic);
    picLayout->setContentsMargins(0, 0, 0, 0);
    picLayout->addWidget(picCaption);
    // Placed by hand over the caption, which shows wherever no picture covers it.
    Image1 = new QLabel(Pnl_Pic);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide();
    bodyLayout->addWidget(Pnl_Pic);

    // The third page is created without a parent because the scroll area takes it over through
    // setWidget further down.
    QWidget* pages[] = {DetailPage("TabSheet1", PC1), DetailPage("TabSheet2", PC1), new QWidget,
                        DetailPage("TabSheet4", PC1)};
    // The third page scrolls inside a borderless box.
    auto* scroll = new QScrollArea(PC1);
    scroll->setObjectName(QStringLiteral("TabSheet3"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    pages[2]->setObjectName(QStringLiteral("ScrollBox1"));
    QGridLayout* grids[] = {PageGrid(pages[0]), PageGrid(pages[1]), PageGrid(pages[2]), PageGrid(pages[3])};

    for (const DetailField& f : DetailFields()) {
        QWidget* page = pages[f.page];
        auto* caption = new vm::DBLabel(page);
        caption->setObjectName(QStringLiteral("Lbl_") + f.field);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setDataField(CaptionColumn(f.field));
        // Custom-field captions bind to this window's custom field source at once. The fixed
        // captions are only tagged, so that BindDetailCaptions can bind them to the data module's
        // caption source, which may not exist yet.
        if (IsCustomCaption(f.field))
            caption->setDataSource(DS_CustomField);
        else
            caption->setProperty(FieldCustomProperty, true);
        QWidget* value = nullptr;
        if (f.memo) {
            auto* memo = new vm::DBMemo(page);
            memo->link()->setReadOnly(true);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setMinimumHeight(48);
            memo->setDataSource(DS_Contact);
            memo->setDataField(f.field);
            value = memo;
            caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        } else {
            auto* edit = new vm::DBEdit(page);
            edit->link()->setReadOnly(true);
            edit->setDataSource(DS_Contact);
            edit->setDataField(f.field);
            value = edit;
        }
        value->setObjectName(QStringLiteral("DBDetail_") + f.field);
        // The Name edit is kept as DBEdit1 and renamed, so name lookups by object name find it as
        // DBEdit1 rather than DBDetail_Name.
        if (f.field == QLatin1String("Name")) {
            DBEdit1 = static_cast<vm::DBEdit*>(value);
            DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
        }
        // Each table column takes two grid columns: caption at 2c and value at 2c+1. A value spans
        // 2·span−1 grid columns and a memo spans two rows. For example, Remark2 (column 1, span 2)
        // starts at grid column 3, covers columns 3–5 and takes rows 7–8.
        grids[f.page]->addWidget(caption, f.row, f.column * 2);
        grids[f.page]->addWidget(value, f.row, f.column * 2 + 1, f.memo ? 2 : 1, f.span * 2 - 1);
    }
    for (int p = 0; p < 4; ++p) {
        // Only value columns stretch: 1, 3 and 5 on page 0, column 1 on page 3, and 1 and 3 on the
        // others. The stretched empty row after the last one keeps the fields packed at the top.
        const int columns = p == 3 ? 1 : p == 0 ? 3 : 2;
        for (int c = 0; c < columns; ++c)
            grids[p]->setColumnStretch(c * 2 + 1, 1);
        grids[p]->setRowStretch(grids[p]->rowCount(), 1);
    }
    scroll->setWidget(pages[2]);

    PC1->addTab(pages[0], QStringLiteral("基本信息"));
    PC1->addTab(pages[1], QStringLiteral("自定义字段信息"));
    PC1->addTab(scroll, QStringLiteral("自定义II字段信息"));
    PC1->addTab(pages[3], QStringLiteral("自定义III字段信息"));
    auto* records = DetailPage("TabSheet5", PC1);
    dxDBGrid2 = new TdxDBGrid(records);
    dxDBGrid2->setObjectName(QStringLiteral("dxDBGrid2"));
    dxDBGrid2->setAccessibleName(QStringLiteral("联系记录"));
    BindContactInfoGrid(dxDBGrid2, DS_ContactInfo);
    auto* recordsLayout = new QVBoxLayout(records);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    recordsLayout->addWidget(dxDBGrid2);
    PC1->addTab(records, QStringLiteral("联系记录"));
    PC1->setCurrentIndex(0);

    BindDetailCaptions();
    // Every change of the current contact, also between two rows of the same name, and every change of its name.
    connect(DS_Contact, &vm::DataSource::dataChanged, this, &TFm_Main::DBEdit1Change);
    connect(DS_Contact, &vm::DataSource::fieldChanged, this, [this](vm::Field* field) {
        if (field && !field->fieldName().compare(QLatin1String("Name"), Qt::CaseInsensitive))
            DBEdit1Change();
    });
}

// The fixed fields' captions follow the data module's caption row in force.
void TFm_Main::BindDetailCaptions() {
    // Does nothing until both the data module and the panel exist; ApplyDetailState calls it again
    // so the tagged captions get bound once they do.
    if (!DM_Main || !Pnl_Detail)
        return;
    for (vm::DBLabel* caption : Pnl_Detail->findChildren<vm::DBLabel*>()) {
        if (caption->property(FieldCustomProperty).toBool())
            caption->setDataSource(DM_Main->DS_FieldCustom);
    }
}

// Splits the splitter's current total between grid and panel. If the sizes do not yet add up to
// more than the wanted height, it uses the splitter's own height, or 661 when that is no larger.
// For example, sizes {500, 100} with height 282 become {318, 282}.
void TFm_Main::SetDetailHeight(int height) {
    const QList<int> sizes = Splitter2->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (total <= height)
        total = Splitter2->height() > height ? Splitter2->height() : 661;
    Splitter2->setSizes({total - height, height});
}

void TFm_Main::ApplyDetailState(int state) {
    FDetailState = state;
    BindDetailCaptions();
    ApplyDetailPanelState();
    // The contact current when the window first shows is shown at once, not only after the next row change.
    DBEdit1Change();
}

void TFm_Main::ApplyDetailPanelState() {
    QWidget* body = Pnl_Detail->findChild<QWidget*>(QStringLiteral("Pnl_DetailBody"));
    // Any state other than 1 or 2 leaves the arrows, body and height as they are.
    if (FDetailState == 1) {
        ImgDown->hide();
        ImgRIght->show();
        body->show();
        SetDetailHeight(DetailOpenHeight);
    } else if (FDetailState == 2) {
        ImgDown->show();
        ImgRIght->hide();
        body->hide();
        SetDetailHeight(DetailClosedHeight);
    }
}

void TFm_Main::LblAccountTotalClick() {
    // Only state 1 turns into 2; every other value, including 0 or a stored value out of range,
    // opens the panel.
    FDetailState = FDetailState == 1 ? 2 : 1;
    Settings::DetailState.writeInt(FDetailState);
    ApplyDetailPanelState();
}

void TFm_Main::LblAccountTotalMouseEnter() {
    QFont font = LblAccountTotal->font();
    font.setBold(true);
    font.setUnderline(true);
    LblAccountTotal->setFont(font);
    LblAccountTotal->setCursor(Qt::PointingHandCursor);
}

void TFm_Main::LblAccountTotalMouseLeave() {
    QFont font = LblAccountTotal->font();
    font.setBold(false);
    font.setUnderline(false);
    LblAccountTotal->setFont(font);
    LblAccountTotal->unsetCursor();
}

void TFm_Main::DBEdit1Change() {
    // Cleared first so the previous contact's photo never stays after any of the early returns
    // below.
    Image1->clear();
    try {
        // No queries while the panel is closed, while the contact list is empty or inactive, or
        // while a new contact is being inserted.
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty() || FDetailState != 1 ||
            ADOQ_Contact->state() == vm::Dataset::State::Insert)
            return;
        const vm::Field* key = ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"));
        // A row without a key, such as one not yet saved, gets no records or photo.
        if (key->asString().isEmpty())
            return;
        // The key is the database's integer, never text a user typed.
        const QString id = QString::number(key->asLargeInt());
        ADOQ_ContactInfo->close();
        ADOQ_ContactInfo->setSql(QStringLiteral("Select * from ContactInfo Where ContactManID=") + id);
        ADOQ_ContactInfo->open();
        ADOQ_Tmp->close();
        // ADOQ_Tmp is also used by copy-add. It is reopened here for each contact, and
        // ShowContactPhoto reads its current row, so the photo must be shown right after this
        // open.
        ADOQ_Tmp->setSql(QStringLiteral("Select * from Pic Where ContactManID= ") + id);
        ADOQ_Tmp->open();
        if (ADOQ_Tmp->isEmpty())
            Image1->hide();
        else
            ShowContactPhoto();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

void TFm_Main::ShowContactPhoto() {
    Image1->hide();
    QString error;
    // The bytes are decoded according to PicType. A null image means decoding failed; the error
    // dialog then shows the reason returned through error.
    const QImage picture = DecodePicture(ADOQ_Tmp->fieldByName(QStringLiteral("Picture"))->asBytes(),
                                         ADOQ_Tmp->fieldByName(QStringLiteral("PicType"))->asInteger(), &error);
    if (picture.isNull()) {
        vm::Dialogs::error(this, QStringLiteral("照片无法显示：") + error);
        return;
    }
    // The picture is fitted into the photo panel's current size; an empty rectangle, as for a
    // panel with no size yet, leaves the image hidden.
    const QRect place = FitPictureRect(picture.size(), Pnl_Pic->size());
    if (place.isEmpty())
        return;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setGeometry(place);
    // Raised so the picture sits over the caption label that the layout places in the same panel.
    Image1->raise();
    Image1->show();
}

void TFm_Main::ApplyCustomTabVisibility() {
    // The tabs are found by object name; TabSheet3 is the scroll area itself. Switching back to
    // the first tab keeps a tab that has just been hidden from staying current.
    PC1->setTabVisible(PC1->indexOf(PC1->findChild<QWidget*>(QStringLiteral("TabSheet3"))),
                       Settings::ShowCustomField2.toBool());
    PC1->setTabVisible(PC1->indexOf(PC1->findChild<QWidget*>(QStringLiteral("TabSheet4"))),
                       Settings::ShowCustomField3.toBool());
    PC1->setCurrentIndex(0);
}

} // namespace client
