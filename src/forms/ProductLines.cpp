/*
 * Builds the look-up drop-downs used in product line cells, and fills the colour and size choice
 * models from stock. Each factory creates a LookupCombo under the given parent and gives it an
 * object name. It then points the combo at a list model with a key column, a shown column and the
 * popup's (field, title) columns. loadColorSize runs two queries on the given database and copies
 * each result into its model, and those are the models the colour and size combos show.
 */
#include "ProductLines.h"

#include "LookupCombo.h"
#include "QueryList.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QStandardItemModel>

namespace ProductLines {

LookupCombo *productCombo(QWidget *parent, QAbstractItemModel *products)
{
    auto *combo = new LookupCombo(parent);
    combo->setObjectName(QStringLiteral("lcInv"));
    combo->setList(products, QStringLiteral("ID"), QStringLiteral("NUMCODE"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("SPEC"), QStringLiteral("规格")}});
    // A product code that is not in the list is kept as typed instead of being refused.
    combo->setAcceptsTypedValues(true);
    return combo;
}

LookupCombo *gradeCombo(QWidget *parent, QAbstractItemModel *grades)
{
    auto *combo = new LookupCombo(parent);
    combo->setObjectName(QStringLiteral("lcProdCls"));
    combo->setList(grades, QStringLiteral("ID"), QStringLiteral("PRODCLS"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("PRODCLS"), QStringLiteral("货品级别")}});
    return combo;
}

LookupCombo *colorSizeCombo(QWidget *parent, const QString &field, QAbstractItemModel *choices, bool typed)
{
    // Any field other than COLORNO, in any letter case, is treated as the size. For example,
    // "colorno" gives lcColorNo over COLORNO, while "SizeNo" or any other text gives lcSizeNo over
    // SIZENO.
    const bool color = field.compare(QStringLiteral("COLORNO"), Qt::CaseInsensitive) == 0;
    const QString f = color ? QStringLiteral("COLORNO") : QStringLiteral("SIZENO");
    auto *combo = new LookupCombo(parent);
    combo->setObjectName(color ? QStringLiteral("lcColorNo") : QStringLiteral("lcSizeNo"));
    // The same field is both the key and the shown column, so the chosen number itself is what the
    // cell stores.
    combo->setList(choices, f, f, {{f, color ? QStringLiteral("色号") : QStringLiteral("尺码")}});
    combo->setAcceptsTypedValues(typed);
    return combo;
}

void loadColorSize(const QSqlDatabase &db, const QVariant &prodId, QStandardItemModel *colors, QStandardItemModel *sizes)
{
    // Each list is DISTINCT and ordered, one row per number held in stock for the product.
    // FillListModel clears the model first, so the previous product's choices never linger.
    QSqlQuery c = Sql::exec(db, QStringLiteral("SELECT DISTINCT COLORNO FROM PRODSTOCK WHERE PRODID = :PRODID ORDER BY COLORNO"),
                            {{QStringLiteral("PRODID"), prodId}});
    FillListModel(colors, c);
    QSqlQuery s = Sql::exec(db, QStringLiteral("SELECT DISTINCT SIZENO FROM PRODSTOCK WHERE PRODID = :PRODID ORDER BY SIZENO"),
                            {{QStringLiteral("PRODID"), prodId}});
    FillListModel(sizes, s);
}

} // namespace ProductLines
