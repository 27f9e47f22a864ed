/*
 * Builds three stock reports on the StockMoves grouped statement and formats order notes. Each
 * builder opens a ReportSnapshot, runs its queries, finishes the snapshot and only then fills a
 * RowList. productStock keys by product, colour and size, drops all-zero lines, sorts in C++ and
 * appends the order notes of recent days. stocktaking keeps only the opening columns and values
 * them at the product's grade prices. stockSummary merges products that share a kind and a name.
 * Columns read by index follow each SELECT list and the StockMoves column order.
 */
#include "StockReports.h"

#include "Dialect.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"
#include "StockMoves.h"
#include "TextOrder.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace StockReports {

namespace {

using StockMoves::Figures;

const QString kGradeShort[3] = {QStringLiteral("优"), QStringLiteral("正"), QStringLiteral("合")};

QString gradeShort(int grade)
{
    // grade / 10 - 1 maps 10, 20 and 30 to slots 0, 1 and 2. Other codes give empty text, so the
    // note shows no grade.
    return grade == 10 || grade == 20 || grade == 30 ? kGradeShort[grade / 10 - 1] : QString();
}

QString number(double v)
{
    // Twelve significant digits with no trailing zeros: 5 prints as "5" and 2.5 as "2.5".
    return QString::number(v, 'g', 12);
}

// The orders of the last five days up to the day of "to", per product.
QHash<int, QString> orderNotes(const ReportRequest &request)
{
    // The window is based on the date of params.to, not on bounds.to, and runs from five days
    // before it, as ReportPeriod::days bounds it.
    const QDate to = request.params.to.date();
    const ReportBounds window = ReportPeriod::days(to.addDays(-5), to);
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT C.INVID, T.NAME, C.PRODCLS, C.COLORNO, C.SIZENO, SUM(C.QTY)"
                                                  " FROM BILLORDERP P JOIN BILLORDERC C ON C.BILLNO = P.BILLNO"
                                                  " JOIN CUSTOMER T ON T.ID = P.CUSID"
                                                  " WHERE P.BILLDATE >= :NFROM AND P.BILLDATE < :NTO"
                                                  " GROUP BY C.INVID, T.NAME, C.PRODCLS, C.COLORNO, C.SIZENO"),
                                   {{QStringLiteral(":NFROM"), Dialect::bindDate(window.from)},
                                    {QStringLiteral(":NTO"), Dialect::bindDate(window.to)}});
    // Lines are grouped per product and then sorted by customer, grade, colour and size, so each
    // note reads in that order whatever order the engine returns. QString comparison goes by
    // UTF-16 code units.
    QHash<int, QList<OrderLine>> lines;
    for (const QVariantList &v : set.rows)
        lines[v.at(0).toInt()].append({StockMoves::text(v.at(1)), v.at(2).toInt(), StockMoves::text(v.at(3)),
                                       StockMoves::text(v.at(4)), v.at(5).toDouble()});
    QHash<int, QString> notes;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        QList<OrderLine> &l = it.value();
        std::sort(l.begin(), l.end(), [](const OrderLine &a, const OrderLine &b) {
            return std::tie(a.customer, a.grade, a.colorNo, a.sizeNo) < std::tie(b.customer, b.grade, b.colorNo, b.sizeNo);
        });
        notes.insert(it.key(), orderNote(l));
    }
    return notes;
}

// Three grade columns and their total, labelled under a group heading.
void addGrades(RowList &r, const QString &group, const char *first, const char *second, const char *third)
{
    static const QString kGrades[3] = {QStringLiteral("优等品"), QStringLiteral("正品"), QStringLiteral("合格品")};
    const char *names[3] = {first, second, third};
    for (int g = 0; g < 3; ++g)
        r.addField(QLatin1String(names[g]), group + kGrades[g], 8, true);
}

} // namespace

// Each line adds four spaces before itself, and an empty list gives empty text. Example: customer
// A, grade 20, colour 01, size 60, quantity 12 gives "    A订正01/60:12".
QString orderNote(const QList<OrderLine> &orders)
{
    QString note;
    for (const OrderLine &o : orders)
        note += QStringLiteral("    ") + o.customer + QStringLiteral("订") + gradeShort(o.grade) + o.colorNo + u'/' + o.sizeNo
            + u':' + number(o.qty);
    return note;
}

ReportRows productStock(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    StockMoves::Options o;
    o.store = request.params.storeId > 0;
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT PR.NUMCODE, PR.NAME, PR.SPEC, G.* FROM (%1) G JOIN PRODUCT PR ON PR.ID = G.INVID")
                                       .arg(StockMoves::groupedSql(o)),
                                   StockMoves::binds(request));
    struct Line {
        QString no, name, spec, color, size;
        int invId;
        Figures f;
    };
    std::vector<Line> lines;
    lines.reserve(set.rows.size());
    for (const QVariantList &v : set.rows) {
        Line l{StockMoves::text(v.at(0)), StockMoves::text(v.at(1)), StockMoves::text(v.at(2)),
               StockMoves::text(v.at(4)), StockMoves::text(v.at(5)), v.at(3).toInt(), StockMoves::read(v, 6)};
        // Only opening, in and out are tested; intake is off here, so F4 is always zero.
        if (!l.f.allZero())
            lines.push_back(std::move(l));
    }
    // Sorted here rather than by the engines, whose text orders differ; by the texts'
    // places, as a month has one line per product, colour and size.
    const std::vector<const Line *> sorted =
        sortedByTexts(lines, [](const Line &l) { return std::array{&l.name, &l.no, &l.color, &l.size}; });
    // Read before finish(), so the notes come from the same snapshot as the stock figures.
    const QHash<int, QString> notes = orderNotes(request);
    snapshot.finish();

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("INVNO"), QStringLiteral("编号"), 10);
    r.addField(QStringLiteral("INVNAME"), QStringLiteral("产品名称"), 16);
    r.addField(QStringLiteral("SPEC"), QStringLiteral("规格"), 10);
    r.addField(QStringLiteral("COLORNO"), QStringLiteral("色号"), 6);
    r.addField(QStringLiteral("SIZENO"), QStringLiteral("尺码"), 6);
    r.addField(QStringLiteral("INVID"), QStringLiteral("流水号"), 6, true).visible = false;
    addGrades(r, QStringLiteral("上期结存"), "LASTFQTY", "LASTSQTY", "LASTTQTY");
    addGrades(r, QStringLiteral("本期进仓"), "INFQTY", "INSQTY", "INTQTY");
    addGrades(r, QStringLiteral("本期出仓"), "OUTFQTY", "OUTSQTY", "OUTTQTY");
    r.addField(QStringLiteral("LastTtl"), QStringLiteral("上期结存小计"), 8, true);
    r.addField(QStringLiteral("InTtl"), QStringLiteral("本期进仓小计"), 8, true);
    r.addField(QStringLiteral("OutTtl"), QStringLiteral("本期出仓小计"), 8, true);
    addGrades(r, QStringLiteral("本期结存"), "NowFQty", "NowSQty", "NowTQty");
    r.addField(QStringLiteral("NowTtl"), QStringLiteral("本期结存小计"), 8, true);
    r.addField(QStringLiteral("ORDERNOTE"), QStringLiteral("订货"), 40);
    r.reserve(int(sorted.size()));
    for (const Line *sortedLine : sorted) {
        const Line &l = *sortedLine;
        // Whole boxes, so that every total adds up to what the rows show.
        double last[3], in[3], out[3], now[3];
        for (int g = 0; g < 3; ++g) {
            last[g] = std::round(l.f.last[g]);
            in[g] = std::round(l.f.in[g]);
            out[g] = std::round(l.f.out[g]);
            now[g] = last[g] + in[g] - out[g];
        }
        auto sum = [](const double *v) { return v[0] + v[1] + v[2]; };
        // A product with no recent orders gets empty note text from notes.value.
        r.addRow({l.no, l.name, l.spec, l.color, l.size, l.invId, last[0], last[1], last[2], in[0], in[1], in[2], out[0], out[1],
                  out[2], sum(last), sum(in), sum(out), now[0], now[1], now[2], sum(now), notes.value(l.invId)});
    }
    return rows;
}

ReportRows stocktaking(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    StockMoves::Options o;
    o.byColour = false;
    o.store = request.params.storeId > 0;
    const QString storeP = o.store ? QStringLiteral(" AND P.STOREID = :STOREID") : QString();
    // Products that moved before the first day, whatever their stock nets to.
    const QString moved = QStringLiteral(
        "EXISTS (SELECT 1 FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
        " WHERE C.INVID = PR.ID AND P.BILLSTATE >= 10 AND P.BILLDATE < :DFROM%1)"
        " OR EXISTS (SELECT 1 FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
        " WHERE C.INVID = PR.ID AND P.BILLDATE < :DFROM%1)").arg(storeP);
    // The LEFT JOIN with COALESCE gives zero quantities to a kept product that has no grouped row.
    // Only the opening columns L1..L3 are used.
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT PR.ID, PR.NUMCODE, PR.NAME, PR.SPEC, PR.SELLUNIT, PR.FIRSTPRICE, PR.SECONDPRICE,"
                                                  " PR.THIRDPRICE, COALESCE(G.L1, 0), COALESCE(G.L2, 0), COALESCE(G.L3, 0)"
                                                  " FROM PRODUCT PR LEFT JOIN (%1) G ON G.INVID = PR.ID WHERE %2")
                                       .arg(StockMoves::groupedSql(o), moved),
                                   StockMoves::binds(request));
    std::vector<QVariantList> lines;
    for (const QVariantList &row : set.rows) {
        // Layout of v: 0 id, 1 code, 2 name, 3 spec, 4 sell unit, 5 to 7 prices, 8 to 10
        // quantities.
        QVariantList v{row.at(0).toInt(), StockMoves::text(row.at(1)), StockMoves::text(row.at(2)),
                       StockMoves::text(row.at(3)), StockMoves::text(row.at(4))};
        for (int i = 5; i <= 10; ++i)
            v << row.at(i).toDouble();
        lines.push_back(v);
    }
    snapshot.finish();
    // Sorted by product code with QString comparison, after the snapshot is finished.
    std::sort(lines.begin(), lines.end(), [](const QVariantList &a, const QVariantList &b) { return a[1].toString() < b[1].toString(); });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    const QString money = QStringLiteral("0.00");
    r.addField(QStringLiteral("NUMCODE"), QStringLiteral("产品编码"), 10);
    r.addField(QStringLiteral("NAME"), QStringLiteral("产品名称"), 16);
    r.addField(QStringLiteral("SPEC"), QStringLiteral("规格"), 10);
    r.addField(QStringLiteral("FIRSTQTY"), QStringLiteral("数量优"), 8, true);
    r.addField(QStringLiteral("FIRSTPRICE"), QStringLiteral("单价优"), 8, true, 0, money);
    r.addField(QStringLiteral("FirstAmt"), QStringLiteral("合计"), 10, true, 0, money);
    r.addField(QStringLiteral("SECONDQTY"), QStringLiteral("数量正"), 8, true);
    r.addField(QStringLiteral("SECONDPRICE"), QStringLiteral("单价正"), 8, true, 0, money);
    r.addField(QStringLiteral("SecondAmt"), QStringLiteral("合计"), 10, true, 0, money);
    r.addField(QStringLiteral("THIRDQTY"), QStringLiteral("数量合"), 8, true);
    r.addField(QStringLiteral("THIRDPRICE"), QStringLiteral("单价合"), 8, true, 0, money);
    r.addField(QStringLiteral("ThirdAmt"), QStringLiteral("合计"), 10, true, 0, money);
    r.addField(QStringLiteral("TotalAmt"), QStringLiteral("总计"), 12, true, TagSum, money);
    r.addField(QStringLiteral("INVID"), QStringLiteral("流水号"), 6, true).visible = false;
    r.addField(QStringLiteral("SELLUNIT"), QStringLiteral("单位"), 4).visible = false;
    for (const QVariantList &v : lines) {
        const double qty[3] = {v[8].toDouble(), v[9].toDouble(), v[10].toDouble()};
        const double price[3] = {v[5].toDouble(), v[6].toDouble(), v[7].toDouble()};
        double amt[3], total = 0;
        for (int g = 0; g < 3; ++g)
            total += amt[g] = qty[g] * price[g];
        r.addRow({v[1], v[2], v[3], qty[0], price[0], amt[0], qty[1], price[1], amt[1], qty[2], price[2], amt[2], total, v[0], v[4]});
    }
    return rows;
}

ReportRows stockSummary(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    StockMoves::Options o;
    o.byColour = false;
    // Intake is on so that F4 carries the defects found at production intake.
    o.intake = true;
    o.store = request.params.storeId > 0;
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT COALESCE(K.NAME, ''), PR.NAME, G.* FROM (%1) G JOIN PRODUCT PR ON PR.ID = G.INVID"
                                                  " LEFT JOIN PRODKIND K ON K.ID = PR.PRODKINDID")
                                       .arg(StockMoves::groupedSql(o)),
                                   StockMoves::binds(request));
    // Products of one kind and name are one row.
    std::map<std::pair<QString, QString>, Figures> byName;
    // std::map orders rows by kind, then name. += merges the figures of every product (each INVID)
    // that shares them, and the grouped figures start at column 3.
    for (const QVariantList &v : set.rows)
        byName[{StockMoves::text(v.at(0)), StockMoves::text(v.at(1))}] += StockMoves::read(v, 3);
    snapshot.finish();

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("PRODKINDNM"), QStringLiteral("产品分类"), 12);
    r.addField(QStringLiteral("TRADEMARK"), QStringLiteral("产品名称"), 16);
    r.addField(QStringLiteral("LASTQTY"), QStringLiteral("上期结存"), 8, true);
    addGrades(r, QStringLiteral("本月进仓"), "INFQTY", "INSQTY", "INTQTY");
    r.addField(QStringLiteral("InTtl"), QStringLiteral("本月进仓小计"), 8, true);
    addGrades(r, QStringLiteral("正常出仓"), "OUTFQTY", "OUTSQTY", "OUTTQTY");
    r.addField(QStringLiteral("OutTtl"), QStringLiteral("正常出仓小计"), 8, true);
    r.addField(QStringLiteral("NOWQTY"), QStringLiteral("本月结存"), 8, true);
    r.addField(QStringLiteral("FOURTHQTY"), QStringLiteral("次品数"), 8, true);
    r.addField(QStringLiteral("WASTEQTY"), QStringLiteral("破损数"), 8, true);
    r.addField(QStringLiteral("CHANGEQTY"), QStringLiteral("换烂砖"), 8, true);
    r.addField(QStringLiteral("DEGRADEQTY"), QStringLiteral("降级"), 8, true);
    r.addField(QStringLiteral("OTHQTY"), QStringLiteral("对调砖"), 8, true);
    for (const auto &[key, f] : byName) {
        const double last = f.last[0] + f.last[1] + f.last[2];
        const double in = f.in[0] + f.in[1] + f.in[2];
        const double out = f.out[0] + f.out[1] + f.out[2];
        // A row is left out only when the opening, in, out and defects are all zero. Reason
        // quantities alone do not keep a row.
        const bool empty = f.allZero() && std::abs(f.fourth) < 1e-9;
        if (empty)
            continue;
        // The closing is last + in - out on unrounded sums, unlike productStock, which rounds each
        // grade first.
        r.addRow({key.first, key.second, last, f.in[0], f.in[1], f.in[2], in, f.out[0], f.out[1], f.out[2], out, last + in - out,
                  f.fourth, f.reasons[0], f.reasons[1], f.reasons[2], f.reasons[3]});
    }
    return rows;
}

} // namespace StockReports
