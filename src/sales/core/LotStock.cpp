/*
 * Builds the per-lot stock of one product, grade and warehouse for the bills to propose from, and
 * checks a saved sale against the stock on hand. A lot is keyed by its trimmed colour and size,
 * and onHand seeds a map of lots from PRODSTOCK. serverLots then lays the bill-derived sellable
 * boxes and first receipt date over that map inside one read transaction. localLots instead starts
 * sellable at the copied on-hand figure and subtracts the sales saved locally. Both pass the map
 * through listed, and shortOnHand sums a bill's lines per lot against PRODSTOCK, while settings
 * reads the two SYSPARAM switches.
 */
#include "LotStock.h"

#include "Dialect.h"
#include "LocalTransfer.h"
#include "LoginContext.h"
#include "Sql.h"
#include "StockQueryData.h"
#include "Transaction.h"

#include <QHash>

namespace LotStock {

// SYSPARAM codes that settings asks for; a row's PRMCODE is trimmed before it is compared with
// them.
const char *const kEnabledCode = "LotAdvice";
const char *const kRemnantCode = "LotRemnant";

namespace {

// Stock columns by grade; a grade outside the three counts in none.
QString gradeColumn(int grade)
{
    // Any other grade gives an empty name, and onHand then returns no lots instead of building a
    // statement with an empty column.
    switch (grade) {
    case 10:
        return QStringLiteral("FIRSTQTY");
    case 20:
        return QStringLiteral("SECONDQTY");
    case 30:
        return QStringLiteral("THIRDQTY");
    default:
        return {};
    }
}

// Lot key from trimmed colour and size joined by character 0x1f: colour "A" and size "1" give "A",
// 0x1f, "1". A NULL value converts to an empty string, so it keys like the '' that COALESCE
// produces in serverSql.
QString key(const QVariant &color, const QVariant &size)
{
    return color.toString().trimmed() + QChar(0x1f) + size.toString().trimmed();
}


// Boxes on hand per lot from PRODSTOCK (the server's own, or the downloaded copy).
QHash<QString, LotChoice::Lot> onHand(const QSqlDatabase &db, int prodId, int grade, int storeId)
{
    QHash<QString, LotChoice::Lot> lots;
    const QString column = gradeColumn(grade);
    if (column.isEmpty())
        return lots;
    // The column name is spliced in with arg because a column cannot be bound; it comes only from
    // gradeColumn's three fixed names.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("SELECT COLORNO, SIZENO, %1 FROM PRODSTOCK WHERE PRODID = :PRODID AND STOREID = :STOREID")
                                .arg(column),
                            {{QStringLiteral(":PRODID"), prodId}, {QStringLiteral(":STOREID"), storeId}});
    while (q.next()) {
        // Rows whose colour and size trim to the same key add into one lot rather than overwrite
        // each other.
        LotChoice::Lot &l = lots[key(q.value(0), q.value(1))];
        l.colorNo = q.value(0).toString().trimmed();
        l.sizeNo = q.value(1).toString().trimmed();
        l.actual += q.value(2).toDouble();
    }
    return lots;
}

// Lots worth listing: something to sell or something on hand.
QList<LotChoice::Lot> listed(const QHash<QString, LotChoice::Lot> &all)
{
    QList<LotChoice::Lot> out;
    // The 1e-6 tolerance treats floating residue as zero, and abs is taken, so a lot with sellable
    // -3 and nothing on hand is still listed.
    for (const LotChoice::Lot &l : all)
        if (std::abs(l.sellable) > 1e-6 || std::abs(l.actual) > 1e-6)
            out.append(l);
    return out;
}

} // namespace

// Only the receipt branch supplies a date, so MIN(FIRSTIN) is a lot's earliest confirmed receipt
// and is NULL for a lot that only has outbound or sale rows. Receipts need BILLSTATE >= 10, sales
// exactly 10.
QString serverSql()
{
    // Receipts count once confirmed, outbound and adjustment bills in every state, sales
    // while saved: the sellable stock of the stock query, for one grade and warehouse.
    return QStringLiteral(
        "SELECT COALESCE(COLORNO, '') COLORNO, COALESCE(SIZENO, '') SIZENO, SUM(QTY) SELLABLE, MIN(FIRSTIN) FIRSTIN FROM ("
        " SELECT C.COLORNO, C.SIZENO, C.QTY, P.BILLDATE FIRSTIN"
        " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
        " WHERE C.INVID = :PRODID AND C.PRODCLS = :GRADE AND P.BILLSTATE >= 10 AND P.STOREID = :STOREID"
        " UNION ALL"
        " SELECT C.COLORNO, C.SIZENO, -C.QTY, NULL"
        " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
        " WHERE C.INVID = :PRODID AND C.PRODCLS = :GRADE AND P.STOREID = :STOREID"
        " UNION ALL"
        " SELECT C.COLORNO, C.SIZENO, -C.QTY, NULL"
        " FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO"
        " WHERE C.INVID = :PRODID AND C.PRODCLS = :GRADE AND P.BILLSTATE = 10 AND P.STOREID = :STOREID"
        ") M GROUP BY COALESCE(COLORNO, ''), COALESCE(SIZENO, '')");
}

Lots serverLots(const QSqlDatabase &server, int prodId, int grade, int storeId)
{
    // One snapshot for both reads, planned as the stock query's figures are.
    Transaction t(server, Transaction::Kind::Read);
    for (const QString &sql : StockQuery::sessionSetup(server))
        Sql::exec(server, sql);
    // On-hand first: the bill rows then set sellable and firstIn on matching keys, and lots absent
    // from PRODSTOCK are added by the lookup with only bill figures.
    QHash<QString, LotChoice::Lot> all = onHand(server, prodId, grade, storeId);
    QSqlQuery q = Sql::exec(server, serverSql(), {{QStringLiteral(":PRODID"), prodId}, {QStringLiteral(":GRADE"), grade}, {QStringLiteral(":STOREID"), storeId}});
    while (q.next()) {
        LotChoice::Lot &l = all[key(q.value(0), q.value(1))];
        l.colorNo = q.value(0).toString().trimmed();
        l.sizeNo = q.value(1).toString().trimmed();
        // Assigned, not added: the grouped statement yields one row per colour and size.
        l.sellable = q.value(2).toDouble();
        l.firstIn = Dialect::readDate(q.value(3));
    }
    t.commit();
    Lots out;
    out.lots = listed(all);
    return out;
}

Lots localLots(const QSqlDatabase &local, int prodId, int grade, int storeId)
{
    QHash<QString, LotChoice::Lot> all = onHand(local, prodId, grade, storeId);
    // With the downloaded copy, the on-hand figure is the starting sellable stock; no receipt
    // dates exist here, so firstIn is left as constructed.
    for (LotChoice::Lot &l : all)
        l.sellable = l.actual;
    // Sales saved here have not reached the server's stock yet.
    QSqlQuery q = Sql::exec(local,
                            QStringLiteral("SELECT C.COLORNO, C.SIZENO, SUM(C.QTY) FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO"
                                           " WHERE C.INVID = :PRODID AND C.PRODCLS = :GRADE AND P.BILLSTATE = 10 AND P.STOREID = :STOREID"
                                           " GROUP BY C.COLORNO, C.SIZENO"),
                            {{QStringLiteral(":PRODID"), prodId}, {QStringLiteral(":GRADE"), grade}, {QStringLiteral(":STOREID"), storeId}});
    while (q.next()) {
        LotChoice::Lot &l = all[key(q.value(0), q.value(1))];
        l.colorNo = q.value(0).toString().trimmed();
        l.sizeNo = q.value(1).toString().trimmed();
        // Subtracted: a lot sold here but missing from the copy is created by the lookup and
        // carries only this subtraction.
        l.sellable -= q.value(2).toDouble();
    }
    Lots out;
    out.lots = listed(all);
    out.fromCopy = true;
    // The recorded download time may be invalid; sourceNote then uses its wording for an unknown
    // time.
    out.downloaded = StockDownloadedAt(local);
    return out;
}

Lots read(const LoginContext &login, int prodId, int grade, int storeId)
{
    // The choice rests on LocalMode alone; otherwise the server connection is read.
    return login.LocalMode ? localLots(login.local, prodId, grade, storeId) : serverLots(login.server, prodId, grade, storeId);
}

QList<ShortLine> shortOnHand(const QSqlDatabase &server, const QString &sellBillNo)
{
    // One entry per product, grade, warehouse and lot; qty accumulates every line of the bill that
    // falls on it.
    struct Asked {
        int prodId, grade, storeId;
        QString color, size;
        double qty = 0;
    };
    QList<QPair<int, QString>> lines; // SNO and its lot key
    QHash<QString, Asked> asked;
    QSqlQuery q = Sql::exec(server,
                            QStringLiteral("SELECT C.SNO, C.INVID, C.PRODCLS, P.STOREID, C.COLORNO, C.SIZENO, C.QTY FROM BILLSELLC C "
                                           "JOIN BILLSELLP P ON P.BILLNO = C.BILLNO WHERE C.BILLNO = :BILLNO ORDER BY C.SNO"),
                            {{QStringLiteral(":BILLNO"), sellBillNo}});
    while (q.next()) {
        // Key is the group prefix plus the lot key, e.g. "7/10/2/" then the lot key; the same
        // prefix is rebuilt below to find the group's on-hand.
        const QString k = QStringLiteral("%1/%2/%3/").arg(q.value(1).toInt()).arg(q.value(2).toInt()).arg(q.value(3).toInt())
                          + key(q.value(4), q.value(5));
        Asked &a = asked[k];
        // The initializer reads the old a.qty before the assignment, so lines of 25 and 15 boxes
        // on one lot leave qty 40.
        a = {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString().trimmed(),
             q.value(5).toString().trimmed(), a.qty + q.value(6).toDouble()};
        // Every line is kept in SNO order, so each line on a short lot is reported, each with the
        // lot's combined quantity.
        lines.append({q.value(0).toInt(), k});
    }
    QHash<QString, double> onHandOf;
    QHash<QString, bool> known; // product, grade and warehouse with any stock row
    for (const Asked &a : std::as_const(asked)) {
        const QString group = QStringLiteral("%1/%2/%3/").arg(a.prodId).arg(a.grade).arg(a.storeId);
        // PRODSTOCK is read once per group, and known records whether that read found any rows.
        if (known.contains(group))
            continue;
        const QHash<QString, LotChoice::Lot> lots = onHand(server, a.prodId, a.grade, a.storeId);
        // onHand also returns empty for a grade other than 10, 20 or 30, so such lines are never
        // judged.
        known.insert(group, !lots.isEmpty());
        for (auto it = lots.begin(); it != lots.end(); ++it)
            onHandOf.insert(group + it.key(), it->actual);
    }
    QList<ShortLine> out;
    for (const auto &[sno, k] : lines) {
        const Asked &a = asked[k];
        const QString group = QStringLiteral("%1/%2/%3/").arg(a.prodId).arg(a.grade).arg(a.storeId);
        // A lot missing from PRODSTOCK while its group has rows counts as 0 on hand.
        const double have = onHandOf.value(k);
        // Short only when the combined quantity exceeds on-hand by more than 1e-6: 40 asked
        // against 25 is listed, 25 against 25 is not.
        if (!known.value(group) || a.qty <= have + 1e-6)
            continue;
        out.append({sno, QStringLiteral("批次 %1 实际库存 %2 箱，本单出库 %3 箱")
                             .arg(LotChoice::lotName(a.color, a.size), LotChoice::boxes(have), LotChoice::boxes(a.qty))});
    }
    return out;
}

QString shortOnHandText(const QList<ShortLine> &lines)
{
    // No lines give an empty string rather than the heading alone.
    if (lines.isEmpty())
        return {};
    QString text = QStringLiteral("以下行出库后批次实际库存将为负：\n");
    for (const ShortLine &l : lines)
        text += QStringLiteral("第 %1 行：%2\n").arg(l.sno).arg(l.note);
    return text;
}

QString sourceNote(const Lots &lots)
{
    if (!lots.fromCopy)
        return {};
    // An invalid time gets its own wording instead of being formatted as an empty string.
    if (!lots.downloaded.isValid())
        return QStringLiteral("按本机下载的库存（下载时间不明）");
    return QStringLiteral("按 %1 下载的库存").arg(lots.downloaded.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

Settings settings(const QSqlDatabase &db)
{
    Settings s;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PRMCODE, VALUE1 FROM SYSPARAM WHERE PRMCODE IN (:A, :B)"),
                            {{QStringLiteral(":A"), QString::fromLatin1(kEnabledCode)},
                             {QStringLiteral(":B"), QString::fromLatin1(kRemnantCode)}});
    // Codes without a row keep the Settings defaults; if a code appears twice, the later row in
    // the result wins.
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString value = q.value(1).toString().trimmed();
        if (code == QLatin1String(kEnabledCode))
            s.enabled = value != QLatin1String("0");
        else if (bool ok = false; code == QLatin1String(kRemnantCode)) {
            const double v = value.toDouble(&ok);
            // Non-numeric or negative values are ignored, and the default of 10 boxes stays.
            if (ok && v >= 0)
                s.remnantBoxes = v;
        }
    }
    return s;
}

Settings settings(const LoginContext &login)
{
    // Reads from whatever commandDb the login gives for its mode.
    return settings(login.commandDb());
}

} // namespace LotStock
