#pragma once

#include "MaterialBillStore.h"
#include "frmPrtBillQry.h"

// What the lists of material receipts and issues share: the conditions (number,
// period, store, material), one row per bill line in the order of the bill numbers,
// and a row opening its bill. The inherited lcDep is the store; the staff condition
// does not apply.
class MaterialBillQuery : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    MaterialBillQuery(const QString &formName, MaterialBill kind, QWidget *parent = nullptr);

protected:
    QueryStatement baseStatement() const override;
    QString sortClause(QAction *entry) const override;
    // The columns of a row: the bill's, the partner's (field, heading), then the line's.
    void setRowColumns(const QString &partnerField, const QString &partnerTitle);

    MaterialBill m_kind;
};
