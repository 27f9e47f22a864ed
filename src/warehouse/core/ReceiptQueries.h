#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The SQL of the two receipt queries: the receipt list and the receipt line list. The
// query windows tick conditions; each ticked one adds its line, in a fixed order, to the
// base text, its value bound by name.
namespace ReceiptQueries {

struct Conditions {
    std::optional<QString> billNo;
    std::optional<QDate> from, to;
    std::optional<QVariant> storeId;
    std::optional<QVariant> keeperId;
    std::optional<QVariant> suppId;
    // Receipt list: "未入库" / "已入库" and "未入帐" / "已入帐", all ticked at start.
    bool notStored = true, stored = true;
    bool notInAccount = true, inAccount = true;
    // Line list: product, "仓管确认" / "财务确认" (both clear at start), finance clerk,
    // product kind, grade.
    std::optional<QVariant> prodId;
    bool keeperConfirmed = false, financeConfirmed = false;
    std::optional<QVariant> financeId;
    std::optional<QVariant> prodKindId;
    std::optional<QVariant> grade;
};

struct Statement {
    QString sql; // without its order
    QVariantMap binds;
    QString order = QStringLiteral("ORDER BY P.BILLNO");
    QString full() const { return sql + order; }
};

// Condition lines of the receipt list after "SELECT * FROM TBILLINP P WHERE 1=1".
Statement ReceiptConditions(const Conditions &c);
// Condition lines of the line list after its join of header, lines and products.
Statement LineConditions(const Conditions &c);

// Statements with the names the grids show (stores, suppliers, staff, state, grade and
// kind names, the total of goods and loading fee); ordered by receipt number.
Statement ReceiptList(const Conditions &c);
Statement LineList(const Conditions &c);

// "编辑态", "仓管确认", "财务确认" as a CASE over the column.
QString StateNameSql(const QString &column);

} // namespace ReceiptQueries
