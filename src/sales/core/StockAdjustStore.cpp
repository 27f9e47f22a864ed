/*
 * Adds the stock-adjustment rules to BillDocumentStore over the server's BILLPRODOUT tables.
 * Modify and delete checks refuse confirmation bills, stocktaking gain/loss bills and month-closed
 * bills before calling the base checks. checkFinish also refuses a date in a closed period.
 * prepareLine runs each grid row through the sales line rule to get boxes, and create forces the
 * Saved state.
 */
#include "StockAdjustStore.h"

#include "AdjustmentMarks.h"
#include "BillStates.h"
#include "Dialect.h"
#include "ProductRef.h"
#include "RowWriter.h"
#include "SellBillRules.h"
#include "Sql.h"

#include <QSqlQuery>

// The test matches the mark anywhere in the remark, not only at its start.
const QString StockAdjustStore::kConfirmationMark = QStringLiteral("正常出库");

StockAdjustStore::StockAdjustStore(const LoginContext &context)
    : BillDocumentStore(context, context.server, QStringLiteral("BILLPRODOUT"))
{
}

bool StockAdjustStore::isConfirmationBill(const QString &remark)
{
    return remark.contains(kConfirmationMark);
}

// The message is built from the remark itself via AdjustmentMarks, naming the stocktaking that
// produced the bill.
QString StockAdjustStore::gainLossRefusal(const QString &remark)
{
    if (!AdjustmentMarks::isGainLoss(remark))
        return {};
    return QStringLiteral("盘点盈亏单由盘点单%1生成，不允许修改或删除，请在盘点单中取消确认。")
        .arg(AdjustmentMarks::stocktakeOf(remark));
}

// Checks run as confirmation bill, gain/loss bill, month close, then the base checks; the first
// refusal wins.
Outcome StockAdjustStore::checkModify(const QString &billNo) const
{
    const Head h = head(billNo);
    if (isConfirmationBill(h.dspt))
        return Outcome::refused(QStringLiteral("正常出库的单据，不允许修改，只能开销售单冲单。"));
    if (const QString r = gainLossRefusal(h.dspt); !r.isEmpty())
        return Outcome::refused(r);
    if (h.monDate.isValid())
        return Outcome::refused(SellBillRules::kMonthClosed);
    return BillDocumentStore::checkModify(billNo);
}

Outcome StockAdjustStore::checkDelete(const QString &billNo) const
{
    const Head h = head(billNo);
    if (isConfirmationBill(h.dspt))
        return Outcome::refused(QStringLiteral("正常出库的单据，不允许删除，只能开销售单冲单。"));
    if (const QString r = gainLossRefusal(h.dspt); !r.isEmpty())
        return Outcome::refused(r);
    if (h.monDate.isValid())
        return Outcome::refused(SellBillRules::kMonthClosed);
    return BillDocumentStore::checkDelete(billNo);
}

// A BILLDATE among the pending header changes takes the place of the stored date.
Outcome StockAdjustStore::checkFinish(const QString &billNo, const QVariantMap &headerChanges) const
{
    const Head h = head(billNo);
    if (h.monDate.isValid())
        return Outcome::refused(SellBillRules::kMonthClosed);
    // No bill may be dated into a closed period.
    const QDateTime date = headerChanges.contains(QStringLiteral("BILLDATE"))
                               ? Dialect::readDate(headerChanges.value(QStringLiteral("BILLDATE")))
                               : h.billDate;
    // The time of day is replaced by 12:00, so entries on the same day are judged alike whatever
    // time they carry.
    if (const QString r = SellBillRules::closedDateRefusal(QDateTime(date.date(), QTime(12, 0)), m_ctx.LastCloseDate);
        !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("dtpBillDate"));
    return BillDocumentStore::checkFinish(billNo, headerChanges);
}

// The product is looked up by id or typed code, and the draft is checked as an adjustment line,
// which has no price check. On refusal, column names the grid cell to go to.
Outcome StockAdjustStore::prepareLine(const QString &billNo, QVariantMap &values) const
{
    SellBillRules::LineDraft d;
    d.invId = values.value(QStringLiteral("INVID")).toInt();
    const ProductRef::Named p = ProductRef::lookup(m_db, values.value(QStringLiteral("INVID")),
                                                   values.value(ProductRef::kTypedCode).toString());
    d.invNo = p.code;
    d.invName = p.name;
    d.piece2box = p.piece2box;
    d.prodCls = values.value(QStringLiteral("PRODCLS"));
    d.colorNo = values.value(QStringLiteral("COLORNO")).toString();
    d.sizeNo = values.value(QStringLiteral("SIZENO")).toString();
    d.showUnit = values.value(QStringLiteral("SHOWUNIT")).toString();
    d.showQty = values.value(QStringLiteral("SHOWQTY"));
    d.showPrice = values.value(QStringLiteral("SHOWPRICE"));
    QString column;
    if (const QString r = SellBillRules::prepareLine(SellBillRules::BillKind::Adjust, d, &column); !r.isEmpty())
        return Outcome::refused(r, column);
    // Boxes are what the stock counts: the entered unit is converted here.
    values.insert(QStringLiteral("PRODCLS"), d.prodCls);
    // An empty colour or size is stored as NULL.
    values.insert(QStringLiteral("COLORNO"), d.colorNo.isEmpty() ? QVariant() : QVariant(d.colorNo));
    values.insert(QStringLiteral("SIZENO"), d.sizeNo.isEmpty() ? QVariant() : QVariant(d.sizeNo));
    values.insert(QStringLiteral("SHOWUNIT"), d.showUnit);
    values.insert(QStringLiteral("P2B"), d.p2b);
    values.insert(QStringLiteral("QTY"), d.qty);
    values.insert(QStringLiteral("PRICE"), d.price);
    return Outcome::done(billNo);
}

// The caller's header is copied, and BILLSTATE becomes Saved whatever the header held.
Outcome StockAdjustStore::create(const QVariantMap &header, const QList<QVariantMap> &lines)
{
    QVariantMap saved = header;
    saved.insert(QStringLiteral("BILLSTATE"), BillStates::code(EntryState::Saved));
    return BillDocumentStore::create(saved, lines);
}
