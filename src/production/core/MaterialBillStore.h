#pragma once

#include "BillDocumentStore.h"

#include <QDateTime>
#include <QString>

// The two bills of the material store: receipts of materials bought from a supplier
// (BILLSTRINP / BILLSTRINC) and issues to a requisitioning department (BILLSTROUTP /
// BILLSTROUTC). A store is a department; a new bill is booked to the clerk's own.
enum class MaterialBill { Receipt, Issue };

class MaterialBillStore : public BillDocumentStore
{
public:
    MaterialBillStore(const LoginContext &context, MaterialBill kind);

    static QString stemOf(MaterialBill kind);
    MaterialBill kind() const { return m_kind; }

    // A new bill of the clerk's store, state 0, numbered through the shared retry so two
    // storekeepers never share a number.
    Outcome createEmpty(const QDateTime &billDate);

    // The bill before and after a number within one store, in the order of the numbers'
    // values ("999" before "1000"). An empty current number means "from the end" for the
    // previous bill and "from the start" for the next. Empty when there is none.
    QString priorBill(const QString &current, int storeId) const;
    QString nextBill(const QString &current, int storeId) const;

    // A quantity or price as typed: a number, not negative, within the cell limit. The
    // refusal names the column as the grid titles it; the value becomes what is stored.
    static QString checkNumber(const QString &column, QVariant &value);
    static QString numberTitle(const QString &column);

protected:
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override;

private:
    MaterialBill m_kind;
};
