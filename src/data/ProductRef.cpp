/*
 * Resolves a bill line's INVID to the product's code, name and PIECE2BOX, and turns a line's code
 * and name into the refusal text shown for it.
 */
#include "ProductRef.h"

#include "Sql.h"

namespace ProductRef {

Named lookup(const QSqlDatabase &db, const QVariant &invId, const QString &typedCode)
{
    Named n;
    n.code = typedCode.trimmed();
    // Without an ID the typed code is kept and the name stays empty, so codeRefusal reports a
    // typed code as wrong and no code as missing.
    if (!invId.isValid() || invId.isNull() || invId.toInt() <= 0)
        return n;
    QSqlQuery p = Sql::exec(db, QStringLiteral("SELECT NUMCODE, NAME, PIECE2BOX FROM PRODUCT WHERE ID = :ID"),
                            {{QStringLiteral("ID"), invId.toInt()}});
    if (!p.next()) {
        // An ID that names nothing shows no code in the grid either.
        n.code.clear();
        return n;
    }
    n.found = true;
    n.code = p.value(0).toString().trimmed();
    n.name = p.value(1).toString().trimmed();
    n.piece2box = p.value(2);
    return n;
}

QString codeRefusal(const QString &code, const QString &name)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("物料代码未填写!");
    if (name.trimmed().isEmpty())
        return QStringLiteral("物料代码填写错误!");
    return {};
}

} // namespace ProductRef
