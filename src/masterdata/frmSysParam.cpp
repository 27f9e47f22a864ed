/*
 * A system parameter form over SYSPARAM, ordered by ID. A new row starts with ISWAS 0. Both
 * changes and deletes ask mayTouch first. It demands role A when the row's stored PRMCODE, or a
 * PRMCODE being typed in, is one of administratorSettings.
 */
#include "frmSysParam.h"

#include "DataModule.h"
#include "Guard.h"
#include "MsgBox.h"

TfrmSysParam::TfrmSysParam(QWidget *parent) : TfrmPrtBscTbl(parent)
{
    setObjectName(QStringLiteral("frmSysParam"));
    setWindowTitle(QStringLiteral("frmSysParam"));
    setTable(QStringLiteral("SYSPARAM"),
             {{QStringLiteral("ID"), QStringLiteral("流水号")},
              {QStringLiteral("PRMCODE"), QStringLiteral("参数表示符")},
              {QStringLiteral("NAME"), QStringLiteral("参数名")},
              {QStringLiteral("VALUE1"), QStringLiteral("参数值1")},
              {QStringLiteral("VALUE2"), QStringLiteral("参数值2")},
              {QStringLiteral("ISWAS"), QStringLiteral("费码"), DictColumn::Kind::Check}},
             QStringLiteral("ID"));
    openTable();
}

void TfrmSysParam::tblResultNewRecord(int row)
{
    TfrmPrtBscTbl::tblResultNewRecord(row);
    tblResult()->setValue(row, QStringLiteral("ISWAS"), 0);
}

const QStringList &TfrmSysParam::administratorSettings()
{
    // The production functions change the whole company's menu.
    static const QStringList codes = {QStringLiteral("ProdFunc")};
    return codes;
}

bool TfrmSysParam::mayTouch(int row, const QVariant &newCode)
{
    auto guarded = [](const QVariant &code) {
        // For example " prodfunc " matches ProdFunc. An empty QVariant gives an empty string,
        // which matches nothing.
        return administratorSettings().contains(code.toString().trimmed(), Qt::CaseInsensitive);
    };
    // Both the old and the new code are checked, so renaming a row into or out of a guarded code
    // also needs role A.
    if (!guarded(tblResult()->value(row, QStringLiteral("PRMCODE"))) && !guarded(newCode))
        return true;
    bool admin = false;
    Guarded([&] { admin = DM().StaffHasRole(QStringLiteral("A")); });
    if (!admin)
        MsgBox(mbError, QStringLiteral("你没有权限修改！"));
    return admin;
}

bool TfrmSysParam::tblResultBeforeChange(int row, const QString &field, const QVariant &value)
{
    // For fields other than PRMCODE, an empty QVariant is passed, so only the row's current code
    // decides.
    return mayTouch(row, field == QLatin1String("PRMCODE") ? value : QVariant());
}

bool TfrmSysParam::tblResultBeforeDelete(int row)
{
    // Short-circuit order: the base's delete check runs only when mayTouch allowed the row.
    return mayTouch(row) && TfrmPrtBscTbl::tblResultBeforeDelete(row);
}
