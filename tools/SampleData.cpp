/*
 * Fills an open database with a made-up directory inside one transaction. It adds the fixed group
 * tree of sampleGroups, the requested number of contacts spread over those groups in turn, and one
 * diary entry for today. Contacts come from a QRandomGenerator with a fixed seed, drawn in a fixed
 * order, so equal counts give equal rows. Today comes from vm::Clock and can be pinned. Each
 * insert goes through prepare and exec helpers that copy the driver's message into the caller's
 * error string, and any failure rolls the whole transaction back.
 */
#include "tools/SampleData.h"

#include "platform/os/Clock.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Pinyin.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace tools {
namespace {

// Every character below is a GB2312 level-one character (or 闫), so each has its initial in PY.
const QStringList Surnames{
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),   QStringLiteral("刘"),   QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"),   QStringLiteral("吴"),   QStringLiteral("周"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("马"),   QStringLiteral("朱"),   QStringLiteral("胡"),
    QStringLiteral("郭"), QStringLiteral("何"), QStringLiteral("高"),   QStringLiteral("林"),   QStringLiteral("罗"),
    QStringLiteral("郑"), QStringLiteral("梁"), QStringLiteral("谢"),   QStringLiteral("宋"),   QStringLiteral("唐"),
    QStringLiteral("许"), QStringLiteral("韩"), QStringLiteral("冯"),   QStringLiteral("邓"),   QStringLiteral("曹"),
    QStringLiteral("彭"), QStringLiteral("曾"), QStringLiteral("肖"),   QStringLiteral("田"),   QStringLiteral("董"),
    QStringLiteral("袁"), QStringLiteral("潘"), QStringLiteral("蒋"),   QStringLiteral("蔡"),   QStringLiteral("余"),
    QStringLiteral("杜"), QStringLiteral("叶"), QStringLiteral("程"),   QStringLiteral("苏"),   QStringLiteral("魏"),
    QStringLiteral("吕"), QStringLiteral("丁"), QStringLiteral("沈"),   QStringLiteral("姚"),   QStringLiteral("卢"),
    QStringLiteral("钟"), QStringLiteral("陆"), QStringLiteral("汪"),   QStringLiteral("范"),   QStringLiteral("金"),
    QStringLiteral("夏"), QStringLiteral("方"), QStringLiteral("白"),   QStringLiteral("孟"),   QStringLiteral("秦"),
    QStringLiteral("江"), QStringLiteral("闫"), QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("上官")};
// Given names are drawn one character at a time by index into these strings, so each character
// must be a single UTF-16 unit.
const QString MaleGiven = QStringLiteral("伟强磊军勇杰涛明超华平刚辉鹏飞斌宇浩凯健俊帆建国文志晨阳峰毅");
const QString FemaleGiven = QStringLiteral("芳娜敏静丽艳娟霞燕玲雪慧红梅琳颖晶洁欣月佳瑶蕾莉");

// The area code feeds every landline and the zip feeds ZipCode. One of the two districts and one
// of the two roads is drawn for each address.
struct City {
    const char* province; // empty for a city of its own
    const char* name;
    const char* areaCode;
    const char* zip;
    const char* districts[2];
    const char* roads[2];
};
// Each name ends in a one-character suffix that corpName and the custom field drop with
// chopped(1).
const City Cities[] = {
    {"", "北京市", "010", "100080", {"海淀区", "朝阳区"}, {"中关村大街", "建国门外大街"}},
    {"", "上海市", "021", "200120", {"浦东新区", "徐汇区"}, {"世纪大道", "漕溪北路"}},
    {"广东省", "广州市", "020", "510620", {"天河区", "越秀区"}, {"天河北路", "环市东路"}},
    {"广东省", "深圳市", "0755", "518057", {"南山区", "福田区"}, {"高新南七道", "深南中路"}},
    {"浙江省", "杭州市", "0571", "310012", {"西湖区", "滨江区"}, {"文三路", "江南大道"}},
    {"江苏省", "南京市", "025", "210008", {"鼓楼区", "玄武区"}, {"中山北路", "珠江路"}},
    {"四川省", "成都市", "028", "610041", {"武侯区", "锦江区"}, {"人民南路四段", "红星路三段"}},
    {"湖北省", "武汉市", "027", "430074", {"洪山区", "江汉区"}, {"珞喻路", "建设大道"}},
};
const char* const Buildings[] = {"科技大厦", "国际商务中心", "创业园", "金融广场", "数码港", "信息产业园"};
const char* const Landmarks[] = {"（地铁站东南出口步行五分钟，访客请在一楼前台登记）", "（园区北门进入后右转第二栋）",
                                 "（停车请从东侧辅路进入地下车库）"};

// slug is the Latin form used for the company's mail domain and web address.
struct Company {
    const char* word;
    const char* slug;
};
const Company CompanyWords[] = {{"华信", "huaxin"},    {"恒通", "hengtong"}, {"博远", "boyuan"}, {"嘉禾", "jiahe"},
                                {"宏图", "hongtu"},    {"瑞丰", "ruifeng"},  {"启明", "qiming"}, {"安泰", "antai"},
                                {"鼎盛", "dingsheng"}, {"锦程", "jincheng"}};
const char* const Trades[] = {"科技", "贸易", "电子", "建材", "物流", "咨询", "医药", "食品", "广告", "机械"};
const char* const MobilePrefixes[] = {"130", "133", "135", "136", "138", "139", "150", "152", "186", "189"};
const char* const Hobbies[] = {"羽毛球", "摄影", "书法", "钓鱼", "登山", "围棋", "茶艺", "游泳"};
const char* const Remarks[] = {"春节前寄送贺卡", "老客户，合作多年", "展会上认识", "周末勿扰", "负责采购审批"};

// N is deduced from the array, so the bound always matches its length and every element is equally
// likely.
template <typename T, std::size_t N> const T& pick(QRandomGenerator& random, const T (&items)[N]) {
    return items[random.bounded(int(N))];
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// count independent decimal digits, each 0 to 9, with leading zeros allowed.
QString digits(QRandomGenerator& random, int count) {
    QString result;
    for (int i = 0; i < count; ++i)
        result += QChar(u'0' + random.bounded(10));
    return result;
}

// A fixed-line number: area code, "-", eight digits not starting with 0 or 1.
QString landline(QRandomGenerator& random, const char* areaCode) {
    // bounded(2, 9) gives 2 to 8, so area code "010" gives "010-" followed by eight digits
    // starting with 2 to 8.
    const QChar first(u'0' + random.bounded(2, 9));
    return QLatin1String(areaCode) + QLatin1Char('-') + first + digits(random, 7);
}

// A day in the coming week; a 29 February birthday needs a leap year of birth.
QDate birthdaySoon(QRandomGenerator& random, const QDate& today, int daysAhead) {
    const QDate day = today.addDays(daysAhead);
    // The birth year is 1960 to 1999. For 29 February it steps up to the next leap year, so a draw
    // of 1961 becomes 1964.
    int year = 1960 + random.bounded(40);
    while (!QDate::isValid(year, day.month(), day.day()))
        ++year;
    return QDate(year, day.month(), day.day());
}

// An absent optional field binds a null typed as a string, so the column receives SQL NULL.
QVariant textOrNull(bool present, const QString& value) {
    return present ? QVariant(value) : QVariant(QMetaType(QMetaType::QString));
}

// Always returns false, so callers chain it after a failed call with ||; error may be null.
bool failed(const QSqlQuery& query, QString* error) {
    if (error)
        *error = query.lastError().text();
    return false;
}

bool exec(QSqlQuery& query, QString* error) {
    return query.exec() || failed(query, error);
}

bool prepare(QSqlQuery& query, const QString& sql, QString* error) {
    return query.prepare(sql) || failed(query, error);
}

// Groups are inserted in sampleGroups order, so each parent's id is already in idOf when its
// children come. Top-level groups get ParentGroupID 0, and ids receives the new ids in insertion
// order.
bool addGroups(const QSqlDatabase& db, QList<int>& ids, QString* error) {
    QSqlQuery insert(db);
    if (!prepare(insert,
                 QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID, SortNum) values (?, ?, 0)"),
                 error))
        return false;
    QHash<QString, int> idOf;
    for (const SampleGroup& group : sampleGroups()) {
        insert.addBindValue(group.name);
        insert.addBindValue(group.parent.isEmpty() ? 0 : idOf.value(group.parent));
        if (!exec(insert, error))
            return false;
        // The new row's id comes from the driver's lastInsertId; children and contacts point to
        // it.
        const int id = insert.lastInsertId().toInt();
        idOf.insert(group.name, id);
        ids << id;
    }
    // Once every group exists, SortNum is set to its own id, so sorting by SortNum follows
    // insertion order.
    QSqlQuery order(db);
    return prepare(order, QStringLiteral("Update ContactGroup Set SortNum=GroupID"), error) && exec(order, error);
}

// One made-up contact: the random draws follow one another in statements, so a count always gives the same rows.
QVariantList makeContact(QRandomGenerator& random, int i, const QDate& today, int groupId) {
    const bool male = random.bounded(2) == 0;
    const QString& given = male ? MaleGiven : FemaleGiven;
    QString name = Surnames[random.bounded(int(Surnames.size()))];
    // One name in three gets a one-character given name, the others two.
    const int givenLength = random.bounded(3) == 0 ? 1 : 2;
    for (int k = 0; k < givenLength; ++k)
        name += given[random.bounded(int(given.size()))];
    const QString py = vm::pinyinInitials(name);
    // The login is the lowercase initials plus a number from 100 to 999.
    const QString login = py.toLower() + QString::number(random.bounded(100, 1000));

    const City& city = pick(random, Cities);
    const Company& company = pick(random, CompanyWords);
    const QString trade = text(pick(random, Trades));
    const bool shares = random.bounded(4) == 0;
    // The city's name loses its last character, then the company word, the trade and one of two
    // suffixes follow, the longer one for one company in four.
    const QString corpName = text(city.name).chopped(1) + text(company.word) + trade +
                             (shares ? QStringLiteral("股份有限公司") : QStringLiteral("有限公司"));
    const QString corpDomain = QLatin1String(company.slug) + QStringLiteral(".example.com");

    QString address = text(city.province) + text(city.name);
    address += text(city.districts[random.bounded(2)]);
    address += text(city.roads[random.bounded(2)]);
    address += QString::number(random.bounded(1, 300)) + QStringLiteral("号");
    address += text(pick(random, Buildings));
    const int floor = random.bounded(2, 30);
    const int room = random.bounded(1, 20);
    // %1 appears twice, so the floor also leads the room number: floor 12 and room 5 give
    // 12层1205室.
    address += QStringLiteral("%1层%1%2室").arg(floor).arg(room, 2, 10, QLatin1Char('0'));
    if (random.bounded(3) == 0)
        address += text(pick(random, Landmarks));

    const QString mobile = text(pick(random, MobilePrefixes)) + digits(random, 8);
    // Every optional value is drawn even when it goes unused. The number of draws per contact is
    // then the same whichever options come out, so later contacts do not shift.
    const bool hasMobile2 = random.bounded(6) == 0;
    const QString mobile2 = text(pick(random, MobilePrefixes)) + digits(random, 8);
    const QString office = landline(random, city.areaCode);
    const bool hasOffice2 = random.bounded(4) == 0;
    // The second office number differs from the first only in its last digit.
    const QString office2 = office.chopped(1) + QChar(u'0' + random.bounded(10));
    const bool hasHome = random.bounded(3) == 0;
    const QString home = landline(random, city.areaCode);
    const bool hasFax = random.bounded(3) == 0;
    const QString fax = landline(random, city.areaCode);
    const bool mailNet = random.bounded(2) == 0;
    const bool hasUrl = random.bounded(3) == 0;
    const bool hasQq = random.bounded(2) == 0;
    const QString qq = QString::number(random.bounded(10000, 99999999));

    // Every 20th contact gets a birthday in the coming week, cycling through offsets 0 to 7:
    // contact 0 today, 20 tomorrow, 140 seven days ahead, and 160 today again.
    const bool soon = i % 20 == 0;
    const QDate birthday = soon ? birthdaySoon(random, today, (i / 20) % 8)
                                : QDate(random.bounded(1955, 2003), 1, 1).addDays(random.bounded(365));
    const QDate added = today.addDays(-random.bounded(1, 1000));
    // bounded(daysTo + 1) allows 0 through daysTo days, so the update day lies between added and
    // today inclusive.
    const QDate updated = added.addDays(random.bounded(int(added.daysTo(today)) + 1));
    const bool hasRemark = random.bounded(5) == 0;
    const QString remark = text(pick(random, Remarks));
    const City& hometown = pick(random, Cities);
    const QString hobby = text(pick(random, Hobbies));

    // Values follow the INSERT's column order. Sex is 1 for male and 2 for female. The last three
    // custom fields get a chat id, the home province or city without its last character, and a
    // hobby.
    return {name,
            male ? 1 : 2,
            mobile,
            textOrNull(hasMobile2, mobile2),
            office,
            textOrNull(hasOffice2, office2),
            textOrNull(hasHome, home),
            textOrNull(hasFax, fax),
            address,
            QString::fromLatin1(city.zip),
            corpName,
            login + (mailNet ? QStringLiteral("@example.net") : QStringLiteral("@example.org")),
            py.toLower() + QLatin1Char('@') + corpDomain,
            textOrNull(hasUrl, QStringLiteral("http://www.") + corpDomain),
            textOrNull(hasQq, qq),
            vm::DateFormats::formatDateTime(QDateTime(birthday, QTime(0, 0))),
            groupId,
            py,
            vm::DateFormats::formatDate(added),
            vm::DateFormats::formatDate(updated),
            textOrNull(hasRemark, remark),
            QStringLiteral("wx_") + login,
            text(*hometown.province ? hometown.province : hometown.name).chopped(1),
            hobby};
}

// groupIds must not be empty once contacts is positive: contact i takes groupIds[i % size].
bool addContacts(const QSqlDatabase& db, const QList<int>& groupIds, int contacts, QString* error) {
    QSqlQuery insert(db);
    if (!prepare(insert,
                 QStringLiteral("Insert into ContactManInfo (Name, Sex, MobilePhone, MobilePhone2, CorpPhone, "
                                "CorpPhone2, PersonPhone, FaxNum, "
                                "Address, ZipCode, CorpName, Email, CorpEmail, Url, OICQ, BirthDay, GroupID, PY, "
                                "AddTime, UpdateTime, Remark, "
                                "CustomField1, CustomField2, CustomField3) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?)"),
                 error))
        return false;
    // A fixed seed makes the sample repeat across runs and databases; any change to the order of
    // draws in makeContact changes every row after it.
    QRandomGenerator random(20240611);
    // today is read once, so every contact uses the same day even if the clock moves during the
    // run.
    const QDate today = vm::Clock::today();
    for (int i = 0; i < contacts; ++i) {
        // Values bind positionally in makeContact's order, which must match the column list above.
        for (const QVariant& value : makeContact(random, i, today, groupIds[i % groupIds.size()]))
            insert.addBindValue(value);
        if (!exec(insert, error))
            return false;
    }
    return true;
}

// The entry is dated today at midnight, with the alert flag and UserNum fixed at 1 in the SQL.
bool addDiary(const QSqlDatabase& db, QString* error) {
    QSqlQuery insert(db);
    if (!prepare(insert, QStringLiteral("Insert into Diary (DiaryDate, Content, IsAlert, UserNum) values (?, ?, 1, 1)"),
                 error))
        return false;
    insert.addBindValue(vm::DateFormats::formatDateTime(QDateTime(vm::Clock::today(), QTime(0, 0))));
    insert.addBindValue(QStringLiteral("上午十点与华信科技王经理电话确认合同细节；下午整理本周新增的客户名片。"));
    return exec(insert, error);
}

} // namespace

// Every parent precedes its children here; addGroups relies on this order to look up parent ids.
const QList<SampleGroup>& sampleGroups() {
    static const QList<SampleGroup> groups{
        {QStringLiteral("我的家人"), QString()},
        {QStringLiteral("我的同学"), QString()},
        {QStringLiteral("大学同学"), QStringLiteral("我的同学")},
        {QStringLiteral("高中同学"), QStringLiteral("我的同学")},
        {QStringLiteral("我的同事"), QString()},
        {QStringLiteral("技术部"), QStringLiteral("我的同事")},
        {QStringLiteral("销售部"), QStringLiteral("我的同事")},
        {QStringLiteral("客户"), QString()},
        {QStringLiteral("华北客户"), QStringLiteral("客户")},
        {QStringLiteral("华南客户"), QStringLiteral("客户")},
    };
    return groups;
}

bool addSampleData(const QSqlDatabase& db, int contacts, QString* error) {
    // A copy of the handle shares the same connection and allows the non-const transaction, commit
    // and rollback calls.
    QSqlDatabase connection = db;
    if (!connection.transaction()) {
        if (error)
            *error = connection.lastError().text();
        return false;
    }
    QList<int> groupIds;
    // The steps run in order and stop at the first failure; the group ids from addGroups feed
    // addContacts.
    if (addGroups(db, groupIds, error) && addContacts(db, groupIds, contacts, error) && addDiary(db, error)) {
        if (connection.commit())
            return true;
        // A failed commit also reports its error and falls through to the rollback.
        if (error)
            *error = connection.lastError().text();
    }
    // Reached after any failed step or commit; error already holds that failure's message.
    connection.rollback();
    return false;
}

} // namespace tools
