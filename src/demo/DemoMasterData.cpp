/*
 * Fills the server database with the demo company's master data and returns a DemoMasters record
 * of what it made for the trade to use. write() runs the steps inside one server transaction in a
 * fixed order: company parameters, departments and staff, places, product kinds and products,
 * customers, then suppliers, hauliers, banks and customer accounts. Products, customers and
 * parties all draw from the one DemoRandom, so moving a step or adding a draw changes every value
 * drawn after it. Once the transaction is done, the base tables are copied to the local database
 * and the local bill counters are seeded.
 */
#include "DemoMasterData.h"

#include "DbError.h"
#include "DemoRandom.h"
#include "DemoScale.h"
#include "LocalCounters.h"
#include "LocalTransfer.h"
#include "Passwords.h"
#include "Pinyin.h"
#include "RowWriter.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace {

// One INSERT prepared once and run per row: tens of thousands of master rows go in
// without preparing the statement again for each.
using Inserter = RowWriter::Inserter;

// Pinyin initials of a name, cut to ten characters, for the PYCODE columns.
QString py(const QString &name) { return PinyinInitials(name).left(10); }
QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }

// A tile size in millimetres, so w × h / 1e6 gives square metres per piece, and p2b, the number of
// pieces packed in one box.
struct Size {
    int w, h;
    int p2b;
};
// One product kind: its code and name for PRODKIND, the unit it is sold in, and the figures its
// products are priced and weighed from; the first entry of sizes also sets the kind's own packing
// figures.
struct Kind {
    const char *code;
    const char *name;
    const char *sellUnit;
    double packFee;     // loading fee per box
    double pricePerM2;  // first-grade price
    double kgPerM2;
    QList<Size> sizes;
};

// The order of this list is data. Position k becomes PRODKIND ID k + 1, writeProducts favours the
// first two entries, and the DemoPlant presses refer to IDs 1 and 2, so inserting or reordering
// entries changes the product mix and every kind ID.
const QList<Kind> &kinds()
{
    static const QList<Kind> k = {
        {"PG", "抛光砖", "箱", 0.8, 62, 22, {{800, 800, 3}, {600, 600, 4}, {1000, 1000, 2}}},
        {"FG", "仿古砖", "箱", 0.6, 55, 20, {{600, 600, 4}, {300, 300, 11}, {450, 450, 6}}},
        {"YM", "釉面砖", "箱", 0.5, 42, 14, {{300, 600, 8}, {300, 450, 10}, {250, 400, 15}}},
        {"WQ", "外墙砖", "箱", 0.5, 36, 18, {{60, 240, 40}, {45, 195, 60}, {95, 95, 80}}},
        {"WJ", "微晶石", "片", 1.2, 160, 26, {{800, 800, 2}, {600, 1200, 2}}},
        {"YX", "腰线", "支", 0.3, 300, 15, {{80, 300, 20}, {80, 600, 10}}},
        {"QP", "全抛釉", "箱", 0.8, 85, 24, {{800, 800, 3}, {600, 1200, 2}}},
        {"DJ", "地脚线", "支", 0.3, 120, 15, {{100, 600, 20}, {120, 800, 15}}},
    };
    return k;
}

// A product name is one word from each series list followed by the kind name, so names can repeat;
// the number code is what keeps products apart.
const QStringList kSeriesA = {"雅典", "罗马", "金沙", "银河", "爵士", "帝王", "维纳斯", "凯撒", "丽江", "江南",
                              "天山", "雪莲", "翡翠", "玉石", "水晶", "云峰", "米兰", "巴黎", "丝路", "书香"};
const QStringList kSeriesB = {"米黄", "白玉", "浅灰", "深啡", "金花", "木纹", "大理石", "雅白", "黑金", "青石",
                              "红棕", "象牙", "银灰", "玫瑰", "古铜"};

// A place: its name, the telephone area code that phone() puts in front, and the district code,
// written as TELDISTR and IDDISTR.
struct Place {
    const char *name;
    const char *tel;
    const char *id;
};
// Position i becomes PLACE ID i + 1. Entry 0 is the home place, given to the walk-in buyer, to
// every supplier and to most customers.
const QList<Place> &places()
{
    static const QList<Place> p = {
        {"佛山", "0757", "440600"}, {"广州", "020", "440100"},  {"深圳", "0755", "440300"}, {"东莞", "0769", "441900"},
        {"中山", "0760", "442000"}, {"江门", "0750", "440700"}, {"肇庆", "0758", "441200"}, {"清远", "0763", "441800"},
        {"韶关", "0751", "440200"}, {"湛江", "0759", "440800"}, {"茂名", "0668", "440900"}, {"汕头", "0754", "440500"},
        {"惠州", "0752", "441300"}, {"珠海", "0756", "440400"}, {"阳江", "0662", "441700"}, {"梅州", "0753", "441400"},
        {"长沙", "0731", "430100"}, {"株洲", "0731", "430200"}, {"衡阳", "0734", "430400"}, {"南宁", "0771", "450100"},
        {"桂林", "0773", "450300"}, {"柳州", "0772", "450200"}, {"南昌", "0791", "360100"}, {"赣州", "0797", "360700"},
        {"福州", "0591", "350100"}, {"厦门", "0592", "350200"}, {"武汉", "027", "420100"},  {"成都", "028", "510100"},
        {"重庆", "023", "500100"},  {"昆明", "0871", "530100"}, {"贵阳", "0851", "520100"}, {"海口", "0898", "460100"},
    };
    return p;
}

const QStringList kBrands = {"宏达", "永盛", "金鼎", "华美", "鑫源", "恒发", "兴旺", "嘉禾", "富丽", "新时代",
                             "锦绣", "东方", "泰和", "顺昌", "隆盛", "万家", "安居", "美家", "瑞丰", "长城",
                             "百合", "名匠", "居然", "德信", "万达", "四季", "福满", "利群", "中天", "盛世"};
const QStringList kShops = {"建材", "陶瓷店", "装饰", "瓷砖行", "建材城", "家居", "装修公司", "建材商行"};
const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                               "胡", "郭", "何", "林", "罗", "高", "梁", "郑", "谢", "宋", "唐", "冯", "邓", "曾"};
const QStringList kGiven = {"伟", "芳", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明",
                            "超", "霞", "平", "刚", "华", "建国", "志强", "海燕", "晓明", "丽华", "国平", "文"};
const QStringList kFactoryTowns = {"南庄", "石湾", "西樵", "九江", "丹灶", "高明", "三水", "清远", "恩平", "夹江"};
const QStringList kFactoryWords = {"金沙", "新中源", "宏宇", "鹰牌", "蒙娜", "东鹏", "欧神", "远泰", "华夏", "兴辉",
                                   "金意", "嘉俊", "能强", "新明珠", "强辉", "萨米特"};
const QStringList kHaulierWords = {"顺达", "安通", "南庄", "佛通", "快捷", "诚信", "大道", "通达", "宏运", "华南",
                                   "粤运", "路路通", "飞马", "安达", "长风"};
const QStringList kStreets = {"建设路", "人民路", "中山路", "解放路", "工业大道", "陶瓷城", "建材街", "环城路", "府前路"};

struct Bank {
    const char *code;
    const char *name;
};
// Position i becomes BANKS ID i + 1, and accounts refer to a bank by that ID.
const QList<Bank> kBanks = {{"ICBC", "中国工商银行"}, {"ABC", "中国农业银行"}, {"CCB", "中国建设银行"},
                            {"BOC", "中国银行"},      {"CMB", "招商银行"},     {"FSRCB", "佛山农商银行"}};

// A surname followed by a given name of one or two characters.
QString personName(DemoRandom &rnd) { return rnd.pick(kSurnames) + rnd.pick(kGiven); }
// Area code, a dash, then eight digits between 82000000 and 89999999.
QString phone(DemoRandom &rnd, const QString &area)
{
    return QStringLiteral("%1-%2").arg(area).arg(rnd.between(82000000, 89999999));
}
// An eleven-digit mobile number: 13, one digit from 0 to 9, then eight digits between 10000000 and
// 99999999.
QString mobile(DemoRandom &rnd) { return QStringLiteral("13%1%2").arg(rnd.between(0, 9)).arg(rnd.between(10000000, 99999999)); }
// Adds digits one draw at a time until the length is 19: the four-digit prefix plus 15 random
// digits.
QString account(DemoRandom &rnd)
{
    QString s = QStringLiteral("6222");
    while (s.size() < 19)
        s += QChar(u'0' + rnd.below(10));
    return s;
}

// MAX(ID) + 1, or 1 on an empty table. New rows therefore go above any row already present, and
// rows written earlier on the same connection are counted.
int nextId(const QSqlDatabase &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(table)).toInt();
}

} // namespace

namespace DemoMasterData {

// The order matters: writeStaff gives entries 0 to 4 to clerk, supervisor, cashier, keeper and
// finance, and takes each one's department from a parallel list of five, so both lists must keep
// the same length and order.
const QList<DemoLogin> &logins()
{
    static const QList<DemoLogin> l = {
        // The letters each duty needs by the gates: the stock query is open to A, B or C
        // only, the sales queries to C or D, receipts to B, the accounts to E or B.
        {QStringLiteral("1001"), QStringLiteral("王丽"), QStringLiteral("CD"), QStringLiteral("销售开单员（开单、查库存）"), QStringLiteral("1001")},
        {QStringLiteral("1002"), QStringLiteral("赵敏"), QStringLiteral("CD"), QStringLiteral("销售主管（可修改已确认的单据）"), QStringLiteral("1002")},
        {QStringLiteral("2001"), QStringLiteral("刘芳"), QStringLiteral("BDE"), QStringLiteral("收款员（确认实收、收款单、入帐）"), QStringLiteral("2001")},
        {QStringLiteral("3001"), QStringLiteral("张伟"), QStringLiteral("C"), QStringLiteral("仓管员"), QStringLiteral("3001")},
        {QStringLiteral("4001"), QStringLiteral("李娜"), QStringLiteral("BD"), QStringLiteral("财务（收付款、入帐、月结）"), QStringLiteral("4001")},
    };
    return l;
}

namespace {

// Sets the company's name, address, contact details and the producer flag in SYSPARAM, and the
// address, contact and telephone of stores 1 to 3.
void writeCompany(const QSqlDatabase &db)
{
    const QList<std::pair<const char *, const char *>> values = {
        {"ComName", "佛山市瑞丰陶瓷有限公司"},
        {"ComAddr", "广东省佛山市禅城区南庄镇陶瓷城28号"},
        {"ComTel", "0757-85321688"},
        {"ComEmail", "sales@ruifeng-tiles.cn"},
        {"ReportName", "瑞丰陶瓷"},
        {"ProdFunc", "1"}, // a producer: the production functions are shown
    };
    // Each parameter is an upsert: the SYSPARAM row with that code is updated, and a new row with
    // the next ID is inserted only when the update touched no row. A folder that already has the
    // code keeps its row and ID.
    for (const auto &[code, value] : values)
        if (RowWriter::update(db, QStringLiteral("SYSPARAM"), {{QStringLiteral("PRMCODE"), QString::fromUtf8(code)}},
                              {{QStringLiteral("VALUE1"), QString::fromUtf8(value)}}) == 0)
            RowWriter::insert(db, QStringLiteral("SYSPARAM"),
                              {{QStringLiteral("ID"), Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SYSPARAM"))},
                               {QStringLiteral("PRMCODE"), QString::fromUtf8(code)},
                               {QStringLiteral("VALUE1"), QString::fromUtf8(value)},
                               {QStringLiteral("ISWAS"), 0}});
    // The stores are only updated, so a store ID that has no row gets nothing. TEL is the fixed
    // prefix followed by id × 1111; store 2, for example, gets 0757-85322222.
    const QList<std::tuple<int, const char *, const char *>> stores = {
        {1, "南庄镇陶瓷城28号", "陈国平"}, {2, "南庄镇工业大道9号", "黄志强"}, {3, "清远源潭镇陶瓷工业园", "林海燕"}};
    for (const auto &[id, addr, contact] : stores)
        RowWriter::update(db, QStringLiteral("STORE"), {{QStringLiteral("ID"), id}},
                          {{QStringLiteral("ADDR"), QString::fromUtf8(addr)},
                           {QStringLiteral("CONTACT"), QString::fromUtf8(contact)},
                           {QStringLiteral("TEL"), QStringLiteral("0757-8532%1").arg(id * 1111)}});
}

// Departments by name, made when missing; returns name -> ID.
QHash<QString, int> writeDepartments(const QSqlDatabase &db)
{
    // Maps each department name to its ID, whether the department was found or newly made.
    QHash<QString, int> ids;
    const QStringList names = {QStringLiteral("销售部"), QStringLiteral("仓库"), QStringLiteral("财务部"), QStringLiteral("办公室")};
    // NUMCODE is the position in the list as two digits (01 to 04), not the ID. A department that
    // already exists keeps its row and ID and is not renumbered.
    for (int i = 0; i < names.size(); ++i) {
        const QVariant have = Sql::scalar(db, QStringLiteral("SELECT ID FROM DEPT WHERE NAME = :N"), {{"N", names[i]}});
        if (have.isValid()) {
            ids.insert(names[i], have.toInt());
            continue;
        }
        const int id = nextId(db, QStringLiteral("DEPT"));
        RowWriter::insert(db, QStringLiteral("DEPT"),
                          {{QStringLiteral("ID"), id}, {QStringLiteral("NUMCODE"), QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'))},
                           {QStringLiteral("NAME"), names[i]}, {QStringLiteral("PYCODE"), py(names[i])}});
        ids.insert(names[i], id);
    }
    return ids;
}

// Throws DbError when the staff number is already taken, which ends the master-data step. The
// password is stored as Passwords::hash of the login's password, and the returned TStaff carries
// the new ID and department for the trade to use as the operator.
TStaff addStaff(const QSqlDatabase &db, const DemoLogin &l, int depId, const QString &depName)
{
    // The check uses the staff number only, so a matching name alone does not stop the insert.
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM STAFF WHERE NUMCODE = :NO"), {{"NO", l.number}}).toInt() > 0)
        throw DbError(QStringLiteral("工号 %1 已被使用，无法建立演示员工。").arg(l.number));
    TStaff s;
    s.StfID = nextId(db, QStringLiteral("STAFF"));
    s.StfNo = l.number;
    s.StfName = l.name;
    s.Role = l.roles;
    s.DepID = depId;
    s.DepName = depName;
    RowWriter::insert(db, QStringLiteral("STAFF"),
                      {{QStringLiteral("ID"), s.StfID}, {QStringLiteral("NUMCODE"), l.number}, {QStringLiteral("NAME"), l.name},
                       {QStringLiteral("PYCODE"), py(l.name)}, {QStringLiteral("PSW"), Passwords::hash(l.password)},
                       {QStringLiteral("ROLE"), l.roles}, {QStringLiteral("DEPID"), depId}, {QStringLiteral("ISACTIVE"), 1},
                       {QStringLiteral("INDATE"), QDateTime(QDate(2020, 3, 1), QTime(0, 0))}});
    return s;
}

void writeStaff(const QSqlDatabase &db, DemoMasters &m)
{
    // Departments are written first because every staff row needs a DEPID.
    const QHash<QString, int> dep = writeDepartments(db);
    // A folder made by the demo alone still gets the trial administrator.
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM STAFF WHERE ROLE LIKE '%A%'")).toInt() == 0)
        addStaff(db, {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("ABCDEFHZ"), {}, QStringLiteral("admin")},
                 dep.value(QStringLiteral("办公室")), QStringLiteral("办公室"));
    // The departments of logins()[0] to logins()[4], in order; made[] below keeps the same
    // positions when it fills the DemoMasters roles.
    const QStringList depOf = {QStringLiteral("销售部"), QStringLiteral("销售部"), QStringLiteral("财务部"), QStringLiteral("仓库"),
                               QStringLiteral("财务部")};
    QList<TStaff> made;
    for (int i = 0; i < logins().size(); ++i)
        made << addStaff(db, logins()[i], dep.value(depOf[i]), depOf[i]);
    m.clerk = made[0];
    m.supervisor = made[1];
    m.cashier = made[2];
    m.keeper = made[3];
    m.finance = made[4];
}

// PLACE IDs follow places() positions from 1, and NUMCODE is the ID as three digits (the first
// place gets 1 and 001). Customers store place + 1 to match.
void writePlaces(const QSqlDatabase &db)
{
    Inserter ins(db, QStringLiteral("PLACE"), {"ID", "NUMCODE", "NAME", "PYCODE", "TELDISTR", "IDDISTR"});
    for (int i = 0; i < places().size(); ++i) {
        const Place &p = places()[i];
        const QString name = QString::fromUtf8(p.name);
        ins.add({i + 1, QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0')), name, py(name), QString::fromLatin1(p.tel),
                 QString::fromLatin1(p.id)});
    }
}

void writeProducts(const QSqlDatabase &db, const DemoScale &scale, DemoRandom &rnd, DemoMasters &m)
{
    // One PRODKIND row per kind, ID k + 1, with packing figures from the kind's first size. For
    // PG, 800 × 800 mm at 3 a box gives PIECE2BOX 3 and M2PIECE 0.64.
    Inserter kindRows(db, QStringLiteral("PRODKIND"), {"ID", "NUMCODE", "NAME", "PYCODE", "PARENT", "GRADE", "PACKFEE", "PIECE2BOX", "M2PIECE"});
    for (int k = 0; k < kinds().size(); ++k) {
        const Kind &kd = kinds()[k];
        const QString name = QString::fromUtf8(kd.name);
        const Size &s = kd.sizes.first();
        kindRows.add({k + 1, QString::fromLatin1(kd.code), name, py(name), 0, 1, kd.packFee, s.p2b, s.w * s.h / 1e6});
    }
    Inserter rows(db, QStringLiteral("PRODUCT"),
                  {"ID", "NUMCODE", "NAME", "SPEC", "SELLUNIT", "PYCODE", "PRODKINDID", "UNIT", "FIRSTPRICE", "SECONDPRICE",
                   "THIRDPRICE", "PIECE2BOX", "M2PIECE", "KG2PIECE"});
    QHash<QString, int> seq;
    // Product IDs run from 1 to scale.products. The kind draw gives the first two kinds 0.55 +
    // 0.45 × 2/8 ≈ 66 % of products between them, and each of the other six about 5.6 %.
    for (int id = 1; id <= scale.products; ++id) {
        // Polished and rustic tiles make most of the range, as in the trade.
        const int k = rnd.chance(0.55) ? rnd.below(2) : rnd.below(int(kinds().size()));
        const Kind &kd = kinds()[k];
        const Size &s = rnd.pick(kd.sizes);
        const QString code = QString::fromLatin1(kd.code);
        // seq counts products per kind code, so the four-digit tail is unique within a kind.
        const int n = ++seq[code];
        // The kind code, the hundreds digit of the width, and the count within the kind. The
        // seventh PG product at 800 × 800 is PG80007; a 1000-wide tile gives the digit 0, because
        // 1000 / 100 % 10 = 0.
        const QString numCode = QStringLiteral("%1%2%3").arg(code).arg(s.w / 100 % 10).arg(n, 4, 10, QChar(u'0'));
        const QString name = rnd.pick(kSeriesA) + rnd.pick(kSeriesB) + QString::fromUtf8(kd.name);
        const double m2 = s.w * s.h / 1e6;
        // The first-grade box price is price per m² × m² per piece × pieces per box × (0.8 + 0.7 ×
        // unit()), rounded to the nearest half. For PG 800 × 800 with a factor of 1.0: 62 × 0.64 ×
        // 3 = 119.04, which rounds to 119.0.
        const double first = std::round(kd.pricePerM2 * m2 * s.p2b * (0.8 + 0.7 * rnd.unit()) * 2) / 2;
        DemoProduct p;
        p.id = id;
        p.numCode = numCode;
        p.name = name;
        p.piece2box = s.p2b;
        // The weight per piece is rounded to hundredths before it is multiplied by the box size:
        // 22 × 0.64 = 14.08 kg, so a box of 3 weighs 42.24. The PRODUCT row keeps the per-piece
        // figure.
        p.kgPerBox = std::round(kd.kgPerM2 * m2 * 100) / 100 * s.p2b;
        p.prices[0] = qMax(1.0, first);
        // The second and third grades are 85 % and 70 % of the first, each rounded to a half and
        // kept at 1.0 or more. A first price of 119 gives 101.0 and 83.5.
        p.prices[1] = qMax(1.0, std::round(first * 0.85 * 2) / 2);
        p.prices[2] = qMax(1.0, std::round(first * 0.7 * 2) / 2);
        p.sellUnit = QString::fromUtf8(kd.sellUnit);
        // One to three lots per product. Each lot has a colour code made of a letter from A to F
        // and a number from 1 to 20, and a size number from 1 to 4; codes may repeat within a
        // product.
        const int lots = rnd.between(1, 3);
        for (int l = 0; l < lots; ++l)
            p.lots << std::pair{QStringLiteral("%1%2").arg(QChar(u'A' + rnd.below(6))).arg(rnd.between(1, 20)),
                                QString::number(rnd.between(1, 4))};
        // UNIT is always the box, while SELLUNIT follows the kind.
        rows.add({id, numCode, name, QStringLiteral("%1×%2").arg(s.w).arg(s.h), p.sellUnit, py(name), k + 1,
                  QStringLiteral("箱"), p.prices[0], p.prices[1], p.prices[2], s.p2b, m2,
                  std::round(kd.kgPerM2 * m2 * 100) / 100});
        m.products << p;
    }
}

void writeCustomers(const QSqlDatabase &db, const DemoScale &scale, DemoRandom &rnd, DemoMasters &m)
{
    Inserter rows(db, QStringLiteral("CUSTOMER"),
                  {"ID", "NUMCODE", "NAME", "PYCODE", "ABBRNAME", "PLACEID", "TEL", "CONTACT", "ADDR", "MISC"});
    QHash<QString, int> used;
    // Customer IDs run from 1 to scale.customers and are appended in that order, so the trade's
    // list begins with the walk-in buyer.
    for (int id = 1; id <= scale.customers; ++id) {
        // An index into places(). It stays 0 for the walk-in buyer; for every other customer the
        // draw below lands on place 0 with chance 0.4 + 0.6 / 32 ≈ 42 %.
        int place = 0;
        QString name;
        if (id == 1) {
            // New bills start on customer 1: the walk-in buyer.
            name = QStringLiteral("零售散客");
        } else {
            // Most customers are near the factory.
            place = rnd.chance(0.4) ? 0 : rnd.below(int(places().size()));
            const QString brand = rnd.pick(kBrands);
            name = QString::fromUtf8(places()[place].name) + brand + rnd.pick(kShops);
            // used counts each name before any suffix is added. The second shop with a given name
            // becomes its first 16 characters plus 2店, the third plus 3店.
            if (const int n = used[name]++; n > 0)
                name = name.left(16) + QStringLiteral("%1店").arg(n + 1);
        }
        const Place &pl = places()[place];
        // The contact is drawn for every customer, the walk-in buyer included. The phone, mobile
        // and address draws in the ternaries run only for the others. A braced list is evaluated
        // left to right, so the draw order is fixed.
        const QString contact = personName(rnd);
        // NUMCODE is C and the ID as five digits (C00001). ABBRNAME takes characters 2 to 5 of the
        // name, which skips a two-character place name; for the walk-in buyer it is the last two
        // characters.
        rows.add({id, QStringLiteral("C%1").arg(id, 5, 10, QChar(u'0')), name, py(name), name.mid(2, 4), place + 1,
                  id == 1 ? QVariant() : QVariant(phone(rnd, QString::fromLatin1(pl.tel))),
                  id == 1 ? QVariant() : QVariant(contact + QStringLiteral(" ") + mobile(rnd)),
                  id == 1 ? QVariant() : QVariant(QString::fromUtf8(pl.name) + QStringLiteral("市") + rnd.pick(kStreets)
                                                  + QStringLiteral("%1号").arg(rnd.between(1, 300))),
                  QVariant()});
        m.customers << id;
    }
}

void writeParties(const QSqlDatabase &db, const DemoScale &scale, DemoRandom &rnd, DemoMasters &m)
{
    Inserter sup(db, QStringLiteral("SUPPLIER"), {"ID", "NUMCODE", "NAME", "PYCODE", "ABBRNAME", "TEL", "CONTACT", "ADDR", "PLACEID"});
    for (int id = 1; id <= scale.suppliers; ++id) {
        // The town changes fastest. IDs 1 to 10 take each town with the first word, and ID 11
        // returns to the first town with the second word. Beyond 10 × 16 = 160 suppliers the ID is
        // appended so that names stay distinct.
        const QString town = kFactoryTowns[(id - 1) % kFactoryTowns.size()];
        const QString word = kFactoryWords[(id - 1) / kFactoryTowns.size() % kFactoryWords.size()];
        QString name = town + word + QStringLiteral("陶瓷厂");
        if (id > kFactoryTowns.size() * kFactoryWords.size())
            name += QString::number(id);
        // Every supplier gets area code 0757 and PLACEID 1, the first place.
        sup.add({id, QStringLiteral("S%1").arg(id, 3, 10, QChar(u'0')), name, py(name), word,
                 phone(rnd, QStringLiteral("0757")), personName(rnd), QStringLiteral("佛山市") + town + QStringLiteral("工业区"), 1});
        m.suppliers << id;
    }
    Inserter tr(db, QStringLiteral("TRANSPORT"), {"ID", "NUMCODE", "NAME", "PYCODE", "TEL", "CONTACT", "ADDR"});
    for (int id = 1; id <= scale.hauliers; ++id) {
        // Odd IDs take the first suffix and even IDs the second. The words repeat every 15 haulier
        // IDs, and from ID 16 the ID is appended to the name.
        QString name = kHaulierWords[(id - 1) % kHaulierWords.size()] + (id % 2 ? QStringLiteral("物流") : QStringLiteral("货运"));
        if (id > kHaulierWords.size())
            name += QString::number(id);
        tr.add({id, QStringLiteral("T%1").arg(id, 3, 10, QChar(u'0')), name, py(name), mobile(rnd), personName(rnd),
                QStringLiteral("佛山市南庄镇") + rnd.pick(kStreets)});
        m.hauliers << id;
    }
    Inserter banks(db, QStringLiteral("BANKS"), {"ID", "NUMCODE", "NAME", "PYCODE"});
    // IDs 1 to 6 follow kBanks, and m.banks lists them for the account draws.
    for (int i = 0; i < kBanks.size(); ++i) {
        const QString name = QString::fromUtf8(kBanks[i].name);
        banks.add({i + 1, QString::fromLatin1(kBanks[i].code), name, py(name)});
        m.banks << i + 1;
    }
    // Customers who pay by transfer or cheque have an account on file.
    Inserter acc(db, QStringLiteral("CUSACC"), {"CUSID", "BANKID", "ACCNO"});
    // The walk-in buyer never gets an account. Each other customer gets one with chance 0.3, with
    // a random bank and a fresh 19-digit number, recorded both in CUSACC and in
    // m.customerAccounts.
    for (int id : m.customers) {
        if (id == 1 || !rnd.chance(0.3))
            continue;
        const std::pair<int, QString> a{rnd.pick(m.banks), account(rnd)};
        acc.add({id, a.first, a.second});
        m.customerAccounts.insert(id, a);
    }
    // Every supplier gets a bank and an account number, kept only in DemoMasters; no table row is
    // written for them here.
    for (int id : m.suppliers)
        m.supplierAccounts.insert(id, {rnd.pick(m.banks), account(rnd)});
}

// Sets the local counters of BILLSELLP and BILLORDERP to 0. A table whose counter code already has
// a SYSPARAM row in the local database is skipped, so its existing count is kept.
void writeLocalCounters(const QSqlDatabase &local)
{
    for (const char *table : {"BILLSELLP", "BILLORDERP"})
        if (Sql::scalar(local, QStringLiteral("SELECT COUNT(*) FROM SYSPARAM WHERE PRMCODE = :C"),
                        {{"C", LocalCounterCode(QString::fromLatin1(table))}})
                .toInt()
            == 0)
            WriteLocalCounters(local, {{QString::fromLatin1(table), QStringLiteral("0")}});
}

} // namespace

DemoMasters write(const QSqlDatabase &server, const QSqlDatabase &local, const DemoScale &scale, DemoRandom &rnd)
{
    DemoMasters m;
    RunInTransaction(server, [&] {
        // The record is cleared at the start of the transaction body, so it holds only what that
        // run of the body wrote.
        m = DemoMasters();
        writeCompany(server);
        writeStaff(server, m);
        writePlaces(server);
        writeProducts(server, scale, rnd, m);
        writeCustomers(server, scale, rnd, m);
        writeParties(server, scale, rnd, m);
    });
    // The copy to the local database happens after RunInTransaction has returned. The first table
    // that SyncBaseData reports as failed stops the rest with a DbError.
    for (const QString &table : Schema::baseDataTables())
        if (!SyncBaseData(server, local, table))
            throw DbError(QStringLiteral("无法把基础数据 %1 复制到本地数据库。").arg(table));
    // Seeded last, after the base data has been copied into the local file.
    writeLocalCounters(local);
    return m;
}

} // namespace DemoMasterData
