#include "ReportIndexes.h"

namespace ReportIndexes {

QStringList statements()
{
    // IF NOT EXISTS: a step that may run again after a renumbering, or on a database
    // that already has them, changes nothing.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_TBILLINC_REPORT ON TBILLINC (BILLNO, INVID, PRODCLS, COLORNO, SIZENO, QTY)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BILLPRODOUTC_REPORT ON BILLPRODOUTC (BILLNO, INVID, PRODCLS, COLORNO, SIZENO, QTY)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_TBILLINP_REPORT ON TBILLINP (BILLDATE, BILLNO, BILLSTATE, STOREID)"),
    };
}

QStringList salesStatements()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BILLSELLC_REPORT ON BILLSELLC (BILLNO, INVID, PRODCLS, QTY, PRICE, PACKFEE)"),
    };
}

} // namespace ReportIndexes
