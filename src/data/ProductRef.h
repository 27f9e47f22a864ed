#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The product a bill line names. A line names its product by INVID; the window also hands
// the code as the operator typed it, so that a code naming no product reads differently
// from no code at all.
namespace ProductRef {

struct Named {
    bool found = false;
    QString code;        // NUMCODE, or the typed code when INVID names no product
    QString name;        // empty when INVID names no product
    QVariant piece2box;
};

// Reads PRODUCT by INVID (a null or non-positive ID reads nothing).
Named lookup(const QSqlDatabase &db, const QVariant &invId, const QString &typedCode = {});

// "物料代码未填写!" without a code, "物料代码填写错误!" when the code names no product;
// empty when the line names a product.
QString codeRefusal(const QString &code, const QString &name);

// The key under which a window hands the typed code with a line's values.
inline const QString kTypedCode = QStringLiteral("InvNo");

} // namespace ProductRef
