#pragma once

#include "frmPrtBillQry.h"

// The base of line-level bill lists: one row per bill line, with the product columns
// and the line amount. Its default order and sort entries end with the line number.
class TfrmPrtBillQry2 : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmPrtBillQry2(const QString &formName, QWidget *parent = nullptr);

    // The line columns in their initial grid order ("单据日期" ... "金额", "制单人").
    static QList<ColumnSpec> lineColumns();
    // Select-list text for the product columns of line alias C joined to PRODUCT alias V:
    // SNO, InvNo, InvNm, Spec, Unit, QTY, PRICE, Amt (= QTY * PRICE), INVID.
    static QString lineSelect();
    // The joins that lineSelect() needs.
    static QString lineJoins();

protected:
    QString sortClause(QAction *entry) const override;
};
