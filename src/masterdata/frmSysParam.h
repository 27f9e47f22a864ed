#pragma once

#include "frmPrtBscTbl.h"

// System parameters, in ID order; every operator may edit them, except the company
// settings that belong to the administrator (role A): their rows are changed, created
// and deleted by role A only.
class TfrmSysParam : public TfrmPrtBscTbl
{
    Q_OBJECT
public:
    explicit TfrmSysParam(QWidget *parent = nullptr);

    // Parameter codes only role A may change.
    static const QStringList &administratorSettings();

protected:
    void tblResultNewRecord(int row) override;
    bool tblResultBeforeChange(int row, const QString &field, const QVariant &value) override;
    bool tblResultBeforeDelete(int row) override;

private:
    // False (with the refusal shown) when the row, or the code it is given, is an
    // administrator's setting and the operator is not one.
    bool mayTouch(int row, const QVariant &newCode = {});
};
