/*
 * Builds the lot stock report: for each product, warehouse, grade and lot it lists the sellable
 * boxes from bill movements, the boxes on hand from PRODSTOCK, the first receipt date, the age and
 * a remnant hint. compute runs the movement query of sellableSql and the stock, product and store
 * reads inside one read transaction. It merges the sellable and on-hand figures under one key per
 * lot, then filters, sorts and writes the rows after the commit.
 */
#include "LotReport.h"

#include "Dialect.h"
#include "SharedLists.h"
#include "Sql.h"
#include "Transaction.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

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
    qint64 order = 0; // firstIn as whole seconds of a plain calendar: comparing local
                      // date-times asks the time zone each time, too slow for a sort
};

qint64 orderOf(const QDateTime &dt)
{
    // Counts whole seconds from the Julian day and the time of day. An invalid date gets the
    // largest value, so lots with an unknown receipt sort last.
    return dt.isValid() ? dt.date().toJulianDay() * 86400 + dt.time().msecsSinceStartOfDay() / 1000
                        : std::numeric_limits<qint64>::max();
}

QString key(int prod, int store, int grade, const QString &color, const QString &size)
{
    // Product, store and grade are numbers joined by slashes. The 0x1f separator between colour
    // and size keeps lots such as A/BC and AB/C apart.
    return QStringLiteral("%1/%2/%3/").arg(prod).arg(store).arg(grade) + color + QChar(0x1f) + size;
}

} // namespace

// Receipts in state 10 or above add their quantity and give their bill date. BILLPRODOUT rows
// subtract in any state, and sales subtract only in state 10. MIN ignores the NULL dates of the
// outgoing rows, so FIRSTIN is the earliest receipt, or NULL for a lot never received. COALESCE
// groups null colour or size numbers with empty ones.
QString sellableSql()
{
    // The sellable stock of the stock query, for every product, warehouse and grade.
    return QStringLiteral(
        "SELECT INVID, STOREID, PRODCLS, COALESCE(COLORNO, '') COLORNO, COALESCE(SIZENO, '') SIZENO, SUM(QTY) SELLABLE,"
        " MIN(FIRSTIN) FIRSTIN FROM ("
        " SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, C.QTY, P.BILLDATE FIRSTIN"
        " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE >= 10"
        " UNION ALL"
        " SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, -C.QTY, NULL"
        " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
        " UNION ALL"
        " SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, -C.QTY, NULL"
        " FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE = 10"
        ") M WHERE PRODCLS IN (10, 20, 30)"
        " GROUP BY INVID, STOREID, PRODCLS, COALESCE(COLORNO, ''), COALESCE(SIZENO, '')");
}

RowList compute(const QSqlDatabase &server, const QDateTime &asOf, double remnantBoxes)
{
    QHash<QString, Line> lines;
    QHash<int, QPair<QString, QString>> products;
    QHash<int, QString> stores;
    Transaction t(server, Transaction::Kind::Read);
    {
        // Receipts share their dates: each text is parsed once.
        QHash<QString, QDateTime> dates;
        auto dateOf = [&dates](const QVariant &v) {
            if (v.isNull())
                return QDateTime();
            const QString text = v.toString();
            auto it = dates.find(text);
            if (it == dates.end())
                it = dates.insert(text, Dialect::readDate(v));
            return *it;
        };
        QSqlQuery q = Sql::exec(server, sellableSql());
        while (q.next()) {
            // Colour and size are trimmed here and in the stock read below, so both sources land
            // on the same key.
            Line l{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed(),
                   q.value(4).toString().trimmed(), q.value(5).toDouble(), 0, dateOf(q.value(6))};
            lines.insert(key(l.prodId, l.storeId, l.grade, l.color, l.size), l);
        }
    }
    {
        QSqlQuery q = Sql::exec(server, QStringLiteral("SELECT PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY FROM PRODSTOCK"));
        while (q.next()) {
            // The three quantity columns hold grades 10, 20 and 30. A column within 1e-6 of zero
            // adds nothing.
            for (int g = 0; g < 3; ++g) {
                const double qty = q.value(4 + g).toDouble();
                if (std::abs(qty) < 1e-6)
                    continue;
                const int grade = 10 * (g + 1);
                const QString color = q.value(2).toString().trimmed(), size = q.value(3).toString().trimmed();
                // operator[] creates a lot that has stock on hand but no movements, with sellable
                // 0, so its identity fields are filled here.
                Line &l = lines[key(q.value(0).toInt(), q.value(1).toInt(), grade, color, size)];
                l.prodId = q.value(0).toInt();
                l.storeId = q.value(1).toInt();
                l.grade = grade;
                l.color = color;
                l.size = size;
                l.actual += qty;
            }
        }
    }
    {
        QSqlQuery q = Sql::exec(server, QStringLiteral("SELECT ID, NUMCODE, NAME FROM PRODUCT"));
        while (q.next())
            products.insert(q.value(0).toInt(), {q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
        QSqlQuery s = Sql::exec(server, QStringLiteral("SELECT ID, NAME FROM STORE"));
        while (s.next())
            stores.insert(s.value(0).toInt(), s.value(1).toString().trimmed());
    }
    t.commit();

    QList<Line> shown;
    // Drops lots of products missing from PRODUCT, and lots with neither sellable nor on-hand
    // boxes.
    for (const Line &l : std::as_const(lines))
        if (products.contains(l.prodId) && (std::abs(l.sellable) > 1e-6 || std::abs(l.actual) > 1e-6))
            shown.append(l);
    // Computed once for each shown line only, so the sort compares integers.
    for (Line &l : shown)
        l.order = orderOf(l.firstIn);
    // Products sort by code, and by id when two share a code. Within a product, lots sort by
    // warehouse id, grade, first receipt with unknown dates last, and then lot.
    std::sort(shown.begin(), shown.end(), [&](const Line &a, const Line &b) {
        if (a.prodId != b.prodId) {
            const QString &ca = products[a.prodId].first, &cb = products[b.prodId].first;
            if (ca != cb)
                return ca < cb;
            return a.prodId < b.prodId;
        }
        if (a.storeId != b.storeId)
            return a.storeId < b.storeId;
        if (a.grade != b.grade)
            return a.grade < b.grade;
        if (a.order != b.order)
            return a.order < b.order;
        return a.color + QChar(0x1f) + a.size < b.color + QChar(0x1f) + b.size;
    });

    RowList rows;
    rows.addField(QStringLiteral("NUMCODE"), QStringLiteral("产品编码"), 10).tag = TagBlankRepeats;
    rows.addField(QStringLiteral("NAME"), QStringLiteral("产品名称"), 16).tag = TagBlankRepeats;
    rows.addField(QStringLiteral("STORE"), QStringLiteral("仓库"), 10);
    rows.addField(QStringLiteral("GRADE"), QStringLiteral("级别"), 8);
    rows.addField(QStringLiteral("COLORNO"), QStringLiteral("色号"), 8);
    rows.addField(QStringLiteral("SIZENO"), QStringLiteral("尺码"), 8);
    rows.addField(QStringLiteral("SELLABLE"), QStringLiteral("可销(箱)"), 9, true, TagSum, QStringLiteral("#,##0.##"));
    rows.addField(QStringLiteral("ACTUAL"), QStringLiteral("实际(箱)"), 9, true, TagSum, QStringLiteral("#,##0.##"));
    rows.addField(QStringLiteral("FIRSTIN"), QStringLiteral("首次入库"), 11);
    rows.addField(QStringLiteral("AGE"), QStringLiteral("库龄(天)"), 8, true, 0, QStringLiteral("0"));
    rows.addField(QStringLiteral("REMNANT"), QStringLiteral("提示"), 10);
    rows.reserve(int(shown.size()));
    for (const Line &l : shown) {
        // A remnant has some sellable stock but less than remnantBoxes. With a remnantBoxes of 5,
        // a lot of 3 boxes is marked, and lots of exactly 5 or of 0 boxes are not.
        const bool remnant = l.sellable > 1e-6 && l.sellable + 1e-6 < remnantBoxes;
        // AGE counts whole days from the date of the first receipt to the date of asOf. A lot
        // without a receipt date leaves FIRSTIN and AGE null.
        rows.addRow({products.value(l.prodId).first, products.value(l.prodId).second, stores.value(l.storeId),
                     SharedLists::gradeName(l.grade), l.color, l.size, l.sellable, l.actual,
                     l.firstIn.isValid() ? QVariant(l.firstIn.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(),
                     l.firstIn.isValid() ? QVariant(int(l.firstIn.date().daysTo(asOf.date()))) : QVariant(),
                     remnant ? QVariant(QStringLiteral("零头先销")) : QVariant()});
    }
    return rows;
}

} // namespace LotReport
