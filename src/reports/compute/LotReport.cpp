#include "LotReport.h"

#include "Dialect.h"
#include "LotStock.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"
#include "SharedLists.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace LotReport {

namespace {

struct Line {
    int prodId = 0;
    int storeId = 0;
    int grade = 0;
    QString color;
    QString size;
    double sellable = 0;
    double actual = 0;
    QDateTime firstIn;
    int rank = 0;     // the product's place by code, the first sort key
    qint64 order = 0; // firstIn as whole seconds of a plain calendar: comparing local
                      // date-times asks the time zone each time, too slow for a sort
};

qint64 orderOf(const QDateTime &dt)
{
    return dt.isValid() ? dt.date().toJulianDay() * 86400 + dt.time().msecsSinceStartOfDay() / 1000
                        : std::numeric_limits<qint64>::max();
}

QString key(int prod, int store, int grade, const QString &color, const QString &size)
{
    return QStringLiteral("%1/%2/%3/").arg(prod).arg(store).arg(grade) + color + QChar(0x1f) + size;
}

// Saved sales not yet shipped hold their boxes back from the stock on hand.
const QString kPendingSales = QStringLiteral(
    "SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, SUM(C.QTY)"
    " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
    " WHERE P.BILLSTATE = 10 AND C.PRODCLS IN (10, 20, 30)"
    " GROUP BY C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO");

// The first confirmed receipt of each lot, as text ("yyyy-MM-dd HH:mm:ss" on both
// engines): a driver's date-time value per row costs a time-zone lookup each.
const QString kFirstReceipts = QStringLiteral(
    "SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, CAST(MIN(P.BILLDATE) AS VARCHAR(19))"
    " FROM TBILLINP P JOIN TBILLINC C ON C.BILLNO = P.BILLNO"
    " WHERE P.BILLSTATE >= 10 AND C.PRODCLS IN (10, 20, 30)"
    " GROUP BY C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO");

const QString kOnHand = QStringLiteral(
    "SELECT PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY FROM PRODSTOCK");

} // namespace

QStringList statements()
{
    return {kOnHand, kPendingSales, kFirstReceipts};
}

RowList rows(const QSqlDatabase &server, const QDateTime &asOf, double remnantBoxes, int storeId)
{
    QHash<QString, Line> lines;
    QHash<int, QPair<QString, QString>> products;
    QHash<int, QString> stores;
    // The lot of a row read, made when first met. NULL colours, sizes and warehouses are
    // the empty lot and warehouse 0, as the stock on hand keeps them.
    auto lineOf = [&lines](const QVariantList &v, int prodCol, int storeCol, int grade, int colorCol, int sizeCol) -> Line & {
        const int prod = v.at(prodCol).toInt(), store = v.at(storeCol).toInt();
        const QString color = v.at(colorCol).toString().trimmed(), size = v.at(sizeCol).toString().trimmed();
        const QString k = key(prod, store, grade, color, size);
        auto it = lines.find(k);
        if (it == lines.end())
            it = lines.insert(k, Line{prod, store, grade, color, size});
        return *it;
    };
    ReportSnapshot snapshot(server);
    {
        for (const QVariantList &v : Sql::select(server, kOnHand).rows) {
            for (int g = 0; g < 3; ++g) {
                const double qty = v.at(4 + g).toDouble();
                if (std::abs(qty) < 1e-6)
                    continue;
                Line &l = lineOf(v, 0, 1, 10 * (g + 1), 2, 3);
                l.actual += qty;
                l.sellable += qty;
            }
        }
    }
    {
        for (const QVariantList &v : Sql::select(server, kPendingSales).rows)
            lineOf(v, 0, 1, v.at(2).toInt(), 3, 4).sellable -= v.at(5).toDouble();
    }
    {
        // Receipts share their dates: each text is parsed once. Only lots already met
        // need one; a lot received and since sold out is not shown.
        QHash<QString, QDateTime> dates;
        for (const QVariantList &v : Sql::select(server, kFirstReceipts).rows) {
            const QString k = key(v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(), v.at(3).toString().trimmed(),
                                  v.at(4).toString().trimmed());
            auto line = lines.find(k);
            if (line == lines.end() || v.at(5).isNull())
                continue;
            const QString text = v.at(5).toString();
            auto it = dates.find(text);
            if (it == dates.end())
                it = dates.insert(text, Dialect::readDate(v.at(5)));
            if (!line->firstIn.isValid() || *it < line->firstIn)
                line->firstIn = *it;
        }
    }
    {
        for (const QVariantList &v : Sql::select(server, QStringLiteral("SELECT ID, NUMCODE, NAME FROM PRODUCT")).rows)
            products.insert(v.at(0).toInt(), {v.at(1).toString().trimmed(), v.at(2).toString().trimmed()});
        for (const QVariantList &v : Sql::select(server, QStringLiteral("SELECT ID, NAME FROM STORE")).rows)
            stores.insert(v.at(0).toInt(), v.at(1).toString().trimmed());
    }
    snapshot.finish();

    // Products ranked by code once, so the sort compares numbers; the lots are sorted as
    // pointers, not copied.
    QList<int> byCode = products.keys();
    std::sort(byCode.begin(), byCode.end(), [&](int a, int b) {
        const QString &ca = products[a].first, &cb = products[b].first;
        return ca != cb ? ca < cb : a < b;
    });
    QHash<int, int> rank;
    rank.reserve(byCode.size());
    for (int i = 0; i < byCode.size(); ++i)
        rank.insert(byCode.at(i), i);
    std::vector<Line *> shown;
    shown.reserve(size_t(lines.size()));
    for (Line &l : lines)
        if (rank.contains(l.prodId) && (storeId <= 0 || l.storeId == storeId)
            && (std::abs(l.sellable) > 1e-6 || std::abs(l.actual) > 1e-6)) {
            l.order = orderOf(l.firstIn);
            l.rank = rank.value(l.prodId);
            shown.push_back(&l);
        }
    std::sort(shown.begin(), shown.end(), [](const Line *a, const Line *b) {
        if (a->rank != b->rank)
            return a->rank < b->rank;
        if (a->storeId != b->storeId)
            return a->storeId < b->storeId;
        if (a->grade != b->grade)
            return a->grade < b->grade;
        if (a->order != b->order)
            return a->order < b->order;
        if (a->color != b->color)
            return a->color < b->color;
        return a->size < b->size;
    });

    RowList out;
    out.addField(QStringLiteral("NUMCODE"), QStringLiteral("产品编码"), 10).tag = TagBlankRepeats;
    out.addField(QStringLiteral("NAME"), QStringLiteral("产品名称"), 16).tag = TagBlankRepeats;
    out.addField(QStringLiteral("STORE"), QStringLiteral("仓库"), 10);
    out.addField(QStringLiteral("GRADE"), QStringLiteral("级别"), 8);
    out.addField(QStringLiteral("COLORNO"), QStringLiteral("色号"), 8);
    out.addField(QStringLiteral("SIZENO"), QStringLiteral("尺码"), 8);
    out.addField(QStringLiteral("SELLABLE"), QStringLiteral("可销(箱)"), 9, true, TagSum, QStringLiteral("#,##0.##"));
    out.addField(QStringLiteral("ACTUAL"), QStringLiteral("实际(箱)"), 9, true, TagSum, QStringLiteral("#,##0.##"));
    out.addField(QStringLiteral("FIRSTIN"), QStringLiteral("首次入库"), 11);
    out.addField(QStringLiteral("AGE"), QStringLiteral("库龄(天)"), 8, true, 0, QStringLiteral("0"));
    // The heading names the company's threshold.
    out.addField(QStringLiteral("REMNANT"), QStringLiteral("零头(<%1箱)").arg(LotChoice::boxes(remnantBoxes)), 11);
    out.reserve(int(shown.size()));
    for (const Line *line : shown) {
        const Line &l = *line;
        const bool remnant = l.sellable > 1e-6 && l.sellable + 1e-6 < remnantBoxes;
        out.addRow({products.value(l.prodId).first, products.value(l.prodId).second, stores.value(l.storeId),
                    SharedLists::gradeName(l.grade), l.color, l.size, l.sellable, l.actual,
                    l.firstIn.isValid() ? QVariant(l.firstIn.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(),
                     l.firstIn.isValid() ? QVariant(int(l.firstIn.date().daysTo(asOf.date()))) : QVariant(),
                    remnant ? QVariant(QStringLiteral("零头先销")) : QVariant()});
    }
    return out;
}

ReportRows compute(const ReportRequest &request)
{
    // The threshold is a setting, not a figure: read before the snapshot of the figures.
    const double remnant = LotStock::settings(request.db).remnantBoxes;
    return std::make_shared<RowList>(rows(request.db, request.bounds.to.addSecs(-1), remnant, request.params.storeId));
}

} // namespace LotReport
