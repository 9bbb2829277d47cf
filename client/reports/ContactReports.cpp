/*
 * Builds the two built-in report layouts in code, loads stored templates, prints with a type's
 * default template and prepares the data that printing reads. Each Build function composes a fresh
 * Report from the band and component helpers below, then moves the whole layout into the caller's
 * report with takeLayout. FillAddressCards copies contact fields into the in-memory card table,
 * whose Name1 and Phone1 fields the card layout prints. SelectedRowsSql and PrintOnSource let a
 * print run over selected rows only, after which the pipeline returns to the list's source. All
 * lengths are thousandths of a millimetre.
 */
#include "client/reports/ContactReports.h"

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/data/MemData.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

#include <QScopeGuard>

namespace client {

using namespace vm::report;

namespace {

// Every text component prints in this one font family; only the point size and the weight vary.
QFont songFont(int points, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// A text component is made with its settings first and its bounds last: each setting that changes the text's size
// re-measures the component, as in the designer, while a layout keeps the bounds it was drawn with.
template <typename T> T* text(Band* band, const QString& name, int points, bool bold = false) {
    auto* t = band->add<T>();
    t->setName(name);
    // Auto size starts off; wrapping list fields switch it back on after setting word wrap, so
    // only they grow with their text.
    t->setAutoSize(false);
    t->setFont(songFont(points, bold));
    return t;
}

// Labels default to 9 points and not bold, and they are transparent so the band shows behind them.
Label* label(Band* band, const QString& name, const QString& caption, int points = 9, bool bold = false) {
    auto* l = text<Label>(band, name, points, bold);
    l->setCaption(caption);
    l->setTransparent(true);
    return l;
}

// System variables print in 9 points and are centred unless the caller asks otherwise, as the
// print date does.
SystemVariable* variable(Band* band, const QString& name, SystemVariableType type,
                         TextAlignment alignment = TextAlignment::Centered) {
    auto* v = text<SystemVariable>(band, name, 9);
    v->setVarType(type);
    v->setTextAlignment(alignment);
    v->setTransparent(true);
    return v;
}

// Each rule is 0.75 points thick; the position chooses the side of the given box that the line
// takes.
void rule(Band* band, const QString& name, LinePosition position, int left, int top, int width, int height) {
    auto* line = band->add<Line>();
    line->setName(name);
    line->setPosition(position);
    line->setWeight(0.75);
    line->setBounds(left, top, width, height);
}

// One column of the contact list: its header caption, the data field, its left edge and width, and
// flags for word wrap, character wrap and a blank in place of zero.
struct ListColumn {
    const char* caption;
    const char* field;
    int left;
    int width;
    bool wrap;
    bool charWrap;
    bool blankWhenZero;
};

// Lengths in thousandths of a millimetre.
const ListColumn listColumns[] = {
    {"姓名", "Name", 5821, 11377, false, false, false},
    {"性别", "SexName", 18256, 6879, false, false, false},
    {"生日", "BirthDay", 26458, 18521, false, false, false},
    {"地址", "Address", 45773, 44979, true, true, false},
    {"邮编", "ZipCode", 91546, 13229, false, false, false},
    {"单位名称", "CorpName", 105569, 42069, true, false, true},
    {"单位电话", "CorpPhone", 148696, 19579, false, false, false},
    {"传真", "FaxNum", 169069, 18785, false, false, false},
    {"家庭电话", "PersonPhone", 188648, 17992, false, false, false},
    {"手机", "MobilePhone", 207698, 23813, false, false, false},
    {"Email", "EMail", 232305, 31750, true, true, false},
};

// The rules span from 5.292 mm to 264.584 mm; hairline is their 0.265 mm thickness.
constexpr int ruleLeft = 5292;
constexpr int ruleWidth = 259292;
constexpr int hairline = 265;

// The places of the vertical rules: the table's edges and the middle of each gap between two columns.
QList<int> verticalRules() {
    QList<int> xs{ruleLeft};
    const int n = int(std::size(listColumns));
    // For the first gap, the name column ends at 5821 + 11377 = 17198 and the next column starts
    // at 18256, giving (17198 + 18256) / 2 = 17727. Eleven columns give ten gaps, which makes
    // twelve rules together with the two edges.
    for (int i = 0; i + 1 < n; ++i)
        xs << (listColumns[i].left + listColumns[i].width + listColumns[i + 1].left) / 2;
    // The right edge is pulled in by one hairline, to 264319, so the rule's full thickness stays
    // inside the table.
    xs << ruleLeft + ruleWidth - hairline;
    return xs;
}

} // namespace

void BuildContactListLayout(Report& report) {
    // A fresh report replaces the caller's layout as a whole rather than adding bands to the ones
    // it already holds.
    Report fresh;
    fresh.setPaperName(QStringLiteral("信纸"));
    // A 215.9 by 279.401 mm sheet turned to landscape, with 6.35 mm margins on every side.
    fresh.setPaperSize(215900, 279401);
    fresh.setOrientation(Orientation::Landscape);
    fresh.setMargins(6350, 6350, 6350, 6350);
    fresh.setTwoPass(true);

    // The header stacks, top to bottom: the title, a thin rule at 9.26 mm, the column captions at
    // 12.171 mm, and a 0.529 mm rule that ends exactly at the band's 18.785 mm height.
    Band* header = fresh.addBand(BandKind::Header, 18785);
    auto* title = label(header, QStringLiteral("ppLabel1"), QStringLiteral("通讯录"), 18, true);
    title->setTextAlignment(TextAlignment::Centered);
    title->setBounds(121179, 0, 24342, 7673);
    rule(header, QStringLiteral("ppLine1"), LinePosition::Top, ruleLeft, 9260, ruleWidth, hairline);
    rule(header, QStringLiteral("ppLine2"), LinePosition::Bottom, ruleLeft, 18256, ruleWidth, 529);
    Band* detail = fresh.addBand(BandKind::Detail, 5027);
    // The header labels are numbered from ppLabel2, because ppLabel1 is the title, and the detail
    // fields from ppDBText1, so every name stays unique in the report.
    int n = 0;
    for (const ListColumn& c : listColumns) {
        ++n;
        label(header, QStringLiteral("ppLabel%1").arg(n + 1), QString::fromUtf8(c.caption))
            ->setBounds(c.left, 12171, c.width, 4233);
        auto* field = text<DBText>(detail, QStringLiteral("ppDBText%1").arg(n), 9);
        field->setDataField(QString::fromLatin1(c.field));
        field->setTransparent(true);
        // Wrapping columns grow downward with their text; every other column stays one line and
        // shrinks instead.
        if (c.wrap) {
            field->setWordWrap(true);
            field->setAutoSize(true);
        }
        field->setCharWrap(c.charWrap);
        // A number wider than its column prints smaller rather than losing its last digits.
        field->setShrinkToFit(!c.wrap);
        field->setBlankWhenZero(c.blankWhenZero);
        // A wrapping field keeps its column's width: measured by its field name it would shrink to that name.
        field->setBounds(c.left, 265, c.width, 4498);
    }
    n = 0;
    // Each position gets a header rule and a detail rule with the same number. The header rule
    // runs 9260 + 9525 = 18785, and the detail rule spans the full 5027 of its band, so each
    // vertical line runs unbroken from the header's top rule through every row.
    for (int x : verticalRules()) {
        ++n;
        rule(header, QStringLiteral("ppHeaderRule%1").arg(n), LinePosition::Left, x, 9260, hairline, 9525);
        rule(detail, QStringLiteral("ppDetailRule%1").arg(n), LinePosition::Left, x, 0, hairline, 5027);
    }
    // Each row closes with a 0.529 mm rule that ends at 4498 + 529 = 5027, the detail band's
    // height.
    rule(detail, QStringLiteral("ppLine3"), LinePosition::Bottom, ruleLeft, 4498, ruleWidth, 529);

    Band* footer = fresh.addBand(BandKind::Footer, 7408);
    // The label's caption leaves spaces where the variables sit. The page count starts at 103704,
    // inside this label's 100000–120000 box, and the page number likewise sits inside its own
    // label.
    label(footer, QStringLiteral("ppLabelPageCount"), QStringLiteral("共       页"))
        ->setBounds(100000, 1588, 20000, 4233);
    variable(footer, QStringLiteral("ppSystemVariable1"), SystemVariableType::PageCount)
        ->setBounds(103704, 1588, 8996, 4233);
    label(footer, QStringLiteral("ppLabelPageNo"), QStringLiteral("第      页"))->setBounds(140000, 1588, 20000, 4233);
    variable(footer, QStringLiteral("ppSystemVariable2"), SystemVariableType::PageNo)
        ->setBounds(143704, 1588, 7408, 4233);
    // The caller's report receives the layout only after every band and component is built.
    report.takeLayout(fresh);
}

// Four card columns of 49.344 mm each on A4 portrait. They fill across then down, so consecutive
// contacts complete a row of cards before starting the next row.
void BuildAddressCardLayout(Report& report) {
    Report fresh;
    fresh.setPaperName(QStringLiteral("A4"));
    fresh.setPaperSize(210079, 297127);
    fresh.setOrientation(Orientation::Portrait);
    fresh.setMargins(6350, 6350, 6350, 6350);
    fresh.setColumns(4);
    fresh.setColumnWidth(49344);
    fresh.setAcrossThenDown(true);

    Band* header = fresh.addBand(BandKind::Header, 15346);
    auto* title = label(header, QStringLiteral("ppLabel1"), QStringLiteral("联系人"), 18, true);
    title->setTextAlignment(TextAlignment::Centered);
    title->setBounds(86000, 3175, 25400, 7673);

    // Each card is 10.319 mm high: the name on a coloured strip at the top, then the phone caption
    // and number at 5.292 mm.
    Band* detail = fresh.addBand(BandKind::Detail, 10319);
    auto* name = text<DBText>(detail, QStringLiteral("ppDBText1"), 9);
    name->setDataField(QStringLiteral("Name1"));
    // This field is not made transparent, so the colour shows behind the name.
    name->setColor(QColor(0xC0, 0xFF, 0xC0));
    name->setShrinkToFit(true);
    name->setBounds(0, 265, 42598, 4233);
    label(detail, QStringLiteral("ppLabel2"), QStringLiteral("移动电话"))->setBounds(0, 5292, 13229, 4233);
    auto* phone = text<DBText>(detail, QStringLiteral("ppDBText2"), 9);
    phone->setDataField(QStringLiteral("Phone1"));
    phone->setTransparent(true);
    phone->setShrinkToFit(true);
    phone->setBounds(13494, 5292, 29104, 4233);

    Band* footer = fresh.addBand(BandKind::Footer, 8731);
    label(footer, QStringLiteral("ppLabelPageCount"), QStringLiteral("共     页"))->setBounds(40000, 2117, 16000, 4233);
    variable(footer, QStringLiteral("ppSystemVariable1"), SystemVariableType::PageCount)
        ->setBounds(43704, 2117, 6879, 4233);
    label(footer, QStringLiteral("ppLabelPageNo"), QStringLiteral("第      页"))->setBounds(80000, 2117, 16000, 4233);
    variable(footer, QStringLiteral("ppSystemVariable2"), SystemVariableType::PageNo)
        ->setBounds(83704, 2117, 7408, 4233);
    label(footer, QStringLiteral("ppLabelDate"), QStringLiteral("日期:"))->setBounds(130000, 2117, 10000, 4233);
    variable(footer, QStringLiteral("ppSystemVariable3"), SystemVariableType::PrintDate, TextAlignment::LeftJustified)
        ->setBounds(139000, 2117, 30000, 4233);
    report.takeLayout(fresh);
}

void LoadReportTemplate(Report& report, const QByteArray& bytes) {
    ReportTemplate::load(report, bytes);
}

void PrintWithDefaultTemplate(QWidget* parent, vm::Dataset* query, int reportTypeId, Report& report) {
    // The query is closed before its statement changes. The type ID is written into the SQL as a
    // plain integer.
    query->close();
    query->setSql(QStringLiteral("Select * from ReportList Where ReportTypeID=%1 And IsDefault = 1 Order By ReportID")
                      .arg(reportTypeId));
    query->open();
    // The statement orders by ReportID, so among several defaults the lowest ReportID is used;
    // with none, the report prints with its current layout.
    if (!query->isEmpty()) {
        query->first();
        const QByteArray bytes = query->fieldByName(QStringLiteral("ReportContent"))->value().toByteArray();
        LoadReportTemplate(report, bytes);
    }
    report.print(parent);
}

void FillAddressCards(vm::Dataset* contacts, vm::MemData* cards) {
    // With no contacts there is no current key to remember, so the card table is only reopened.
    if (contacts->isEmpty()) {
        cards->close();
        cards->open();
        return;
    }
    const QVariant current = contacts->fieldByName(QStringLiteral("ContactManID"))->value();
    // Controls are disabled so views attached to the contacts do not follow the loop row by row.
    // The guard re-locates the remembered contact and re-enables them on every exit, exceptions
    // included.
    contacts->disableControls();
    const auto restore = qScopeGuard([&] {
        contacts->locate(QStringLiteral("ContactManID"), {current});
        contacts->enableControls();
    });
    cards->close();
    cards->open();
    // Each pair names a card field, then the contact field it is copied from; the values pass as
    // strings.
    static const char* const pairs[][2] = {
        {"Name1", "Name"}, {"Phone1", "MobilePhone"}, {"Address1", "Address"}, {"Email1", "EMail"}};
    for (contacts->first(); !contacts->eof(); contacts->next()) {
        cards->append();
        for (const auto& pair : pairs)
            cards->fieldByName(QString::fromLatin1(pair[0]))
                ->setAsString(contacts->fieldByName(QString::fromLatin1(pair[1]))->asString());
        cards->post();
    }
    cards->first();
    cards->last();
}

// Each key passes through a 64-bit integer, so only digits reach the SQL text, and a key that is
// not a number becomes 0. For example, keys {3, 7} give "… in (3,7)".
QString SelectedRowsSql(const QVariantList& keys) {
    QStringList ids;
    for (const QVariant& key : keys)
        ids << QString::number(key.toLongLong());
    return QStringLiteral("Select * from ContactManInfo Where ContactManID in (") + ids.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

void PrintOnSource(QWidget* parent, Report& report, DBPipeline* pipeline, vm::DataSource* printSource,
                   vm::DataSource* listSource) {
    // The pipeline reads printSource only for the duration of print; the guard restores listSource
    // on a normal return and on an exception.
    pipeline->setDataSource(printSource);
    const auto back = qScopeGuard([&] { pipeline->setDataSource(listSource); });
    report.print(parent);
}

} // namespace client
