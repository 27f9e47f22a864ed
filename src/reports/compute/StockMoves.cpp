/*
 * Assembles the grouped stock statement, binds its parameters and reads its rows back into
 * Figures. groupedSql joins stock on hand, confirmed receipts, outbound and adjustment lines, and
 * optionally production intake lines with UNION ALL. It then sums them per key. UNION ALL matches
 * columns by position, so every part after the first must list its seventeen columns (three key
 * columns, fourteen figures) in the first part's order. read takes the figures back in the same
 * order as the SUM list.
 */
#include "StockMoves.h"

#include "Dialect.h"
#include "StockReports.h"

#include <cmath>

namespace StockMoves {

namespace {

// A null quantity counts as zero, so it adds nothing instead of making the CASE value null.
const QString kQty = QStringLiteral("COALESCE(C.QTY, 0)");

// Example: grade(20, kQty, "P.BILLDATE < :DTO") gives "CASE WHEN C.PRODCLS = 20 AND P.BILLDATE <
// :DTO THEN COALESCE(C.QTY, 0) ELSE 0 END".
QString grade(int g, const QString &qty, const QString &when = {})
{
    return QStringLiteral("CASE WHEN C.PRODCLS = %1%2 THEN %3 ELSE 0 END")
        .arg(g).arg(when.isEmpty() ? QString() : QStringLiteral(" AND ") + when, qty);
}

QStringList zeros(int n)
{
    return QStringList(n, QStringLiteral("0"));
}

} // namespace

QString groupedSql(const Options &o)
{
    // Moves dated from :DTO on still adjust the opening but are not counted in the period's in or
    // out.
    const QString inPeriod = QStringLiteral("P.BILLDATE < :DTO");
    const QString storeP = o.store ? QStringLiteral(" AND P.STOREID = :STOREID") : QString();
    const QString key = QStringLiteral("C.INVID, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, ''), ");

    // Stock on hand; this first part names the union's columns.
    const QString partStock = QStringLiteral("SELECT PRODID INVID, COLORNO, SIZENO, FIRSTQTY L1, SECONDQTY L2, THIRDQTY L3,"
                                             " 0 I1, 0 I2, 0 I3, 0 O1, 0 O2, 0 O3, 0 F4, 0 R1, 0 R2, 0 R3, 0 R4 FROM PRODSTOCK%1")
                                  .arg(o.store ? QStringLiteral(" WHERE STOREID = :STOREID") : QString());

    // Confirmed receipts from the first day on: out of the opening, in the period's in.
    QStringList in;
    // Receipts from :DFROM on are subtracted from the opening whatever their date, because stock
    // on hand already holds them. Those before :DTO are also counted as in. Example: 50 on hand
    // and a receipt of 20 inside the period give L1 = 30, I1 = 20, closing 50.
    for (int g : {10, 20, 30})
        in << QStringLiteral("-") + grade(g, kQty);
    for (int g : {10, 20, 30})
        in << grade(g, kQty, inPeriod);
    in << zeros(3) << zeros(1) << zeros(4);
    const QString partIn = QStringLiteral("SELECT %1%2 FROM TBILLINP P JOIN TBILLINC C ON C.BILLNO = P.BILLNO"
                                          " WHERE P.BILLSTATE >= 10 AND P.BILLDATE >= :DFROM%3")
                               .arg(key, in.join(QStringLiteral(", ")), storeP);

    // Outbound and adjustment bills in every state: back into the opening, the period's out.
    QStringList out;
    // Outbound quantities are added back into the opening, the mirror of receipts.
    for (int g : {10, 20, 30})
        out << grade(g, kQty);
    out << zeros(3);
    for (int g : {10, 20, 30})
        out << grade(g, kQty, inPeriod);
    out << zeros(1);
    // R1..R4 count period lines whose bill remark equals the bound reason as a whole text.
    for (int r = 1; r <= 4; ++r)
        out << QStringLiteral("CASE WHEN C.PRODCLS IN (10, 20, 30) AND %1 AND P.DSPT = :R%2 THEN %3 ELSE 0 END")
                   .arg(inPeriod).arg(r).arg(kQty);
    const QString partOut = QStringLiteral("SELECT %1%2 FROM BILLPRODOUTP P JOIN BILLPRODOUTC C ON C.BILLNO = P.BILLNO"
                                           " WHERE P.BILLDATE >= :DFROM%3")
                                .arg(key, out.join(QStringLiteral(", ")), storeP);

    QStringList parts{partStock, partIn, partOut};
    // Intake lines feed only F4 and only within the period; they never touch the opening.
    if (o.intake) {
        QStringList f = zeros(9);
        f << QStringLiteral("COALESCE(C.FOURTHQTY, 0)") << zeros(4);
        parts << QStringLiteral("SELECT %1%2 FROM BILLPRODINP P JOIN BILLPRODINC C ON C.BILLNO = P.BILLNO"
                                " WHERE P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO%3")
                     .arg(key, f.join(QStringLiteral(", ")), storeP);
    }

    // Without byColour the grouped row is INVID followed by the fourteen sums, so a caller's
    // `first` must be 1 past the columns it selects before G.*.
    const QString groupKey = o.byColour ? QStringLiteral("M.INVID, M.COLORNO, M.SIZENO") : QStringLiteral("M.INVID");
    QStringList sums;
    for (const char *c : {"L1", "L2", "L3", "I1", "I2", "I3", "O1", "O2", "O3", "F4", "R1", "R2", "R3", "R4"})
        sums << QStringLiteral("SUM(M.%1) %1").arg(QLatin1String(c));
    return QStringLiteral("SELECT %1, %2 FROM (%3) M GROUP BY %1")
        .arg(groupKey, sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL ")));
}

QVariantMap binds(const ReportRequest &request)
{
    QVariantMap b{{QStringLiteral(":DFROM"), Dialect::bindDate(request.bounds.from)},
                  {QStringLiteral(":DTO"), Dialect::bindDate(request.bounds.to)}};
    // kReasons has four entries, one each for the :R1..:R4 that groupedSql uses.
    for (int r = 0; r < StockReports::kReasons.size(); ++r)
        b.insert(QStringLiteral(":R%1").arg(r + 1), StockReports::kReasons.at(r));
    // :STOREID is bound only for a positive warehouse id, the same test callers use to set
    // Options::store.
    if (request.params.storeId > 0)
        b.insert(QStringLiteral(":STOREID"), request.params.storeId);
    return b;
}

bool Figures::allZero() const
{
    // The tolerance absorbs rounding left in summed doubles.
    auto zero = [](double v) { return std::abs(v) < 1e-9; };
    // fourth and reasons are not checked here; stockSummary tests fourth itself.
    for (int g = 0; g < 3; ++g)
        if (!zero(last[g]) || !zero(in[g]) || !zero(out[g]))
            return false;
    return true;
}

Figures &Figures::operator+=(const Figures &o)
{
    for (int g = 0; g < 3; ++g) {
        last[g] += o.last[g];
        in[g] += o.in[g];
        out[g] += o.out[g];
    }
    fourth += o.fourth;
    for (int r = 0; r < 4; ++r)
        reasons[r] += o.reasons[r];
    return *this;
}

Figures read(const QVariantList &row, int first)
{
    Figures f;
    for (int g = 0; g < 3; ++g) {
        // Offsets follow the SUM order: last at first+0..2, in at +3..5, out at +6..8, fourth at
        // +9, reasons at +10..13.
        f.last[g] = row.at(first + g).toDouble();
        f.in[g] = row.at(first + 3 + g).toDouble();
        f.out[g] = row.at(first + 6 + g).toDouble();
    }
    f.fourth = row.at(first + 9).toDouble();
    for (int r = 0; r < 4; ++r)
        f.reasons[r] = row.at(first + 10 + r).toDouble();
    return f;
}

QString text(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace StockMoves
