#pragma once

#include "BillDocumentStore.h"

#include <QList>

// The stock-adjustment bill (BILLPRODOUTP / BILLPRODOUTC): outbound movements entered by
// hand with their reason (breakage, exchanges, downgrades, samples). The outbound bills
// the warehouse's confirmation writes live in the same tables and are never changed
// here. Lines are converted to boxes by the sales line rule.
class StockAdjustStore : public BillDocumentStore
{
public:
    explicit StockAdjustStore(const LoginContext &context);

    // The remark of a bill written by the outbound confirmation or its undo starts so.
    static const QString kConfirmationMark;  // "正常出库"
    static bool isConfirmationBill(const QString &remark);
    // A stocktaking's gain/loss bill changes only with its stocktaking: the refusal that
    // names it, empty for any other bill.
    static QString gainLossRefusal(const QString &remark);

    Outcome checkModify(const QString &billNo) const override;
    Outcome checkDelete(const QString &billNo) const override;

    // A saved bill (state 10) with its lines in one step (the demo company); numbered as
    // the window numbers it. The outcome names the bill.
    Outcome create(const QVariantMap &header, const QList<QVariantMap> &lines) override;

    Outcome checkFinish(const QString &billNo, const QVariantMap &headerChanges) const override;

protected:
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override;
};
