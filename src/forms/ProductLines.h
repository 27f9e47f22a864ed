#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QStandardItemModel;
class QWidget;
class LookupCombo;

// What every bill with product lines shares: the drop-downs of the product, grade,
// colour and size cells and the colour and size choices of a product. The checks a
// line passes are its store's.
namespace ProductLines {

// lcInv: the product list by code, name and size (规格); codes may be typed.
LookupCombo *productCombo(QWidget *parent, QAbstractItemModel *products);
// lcProdCls: the grade list by code and name.
LookupCombo *gradeCombo(QWidget *parent, QAbstractItemModel *grades);
// lcColorNo / lcSizeNo over their choices; typed values allowed when asked.
LookupCombo *colorSizeCombo(QWidget *parent, const QString &field, QAbstractItemModel *choices, bool typed);

// The colour and size numbers held in stock (PRODSTOCK of that database) of a product.
void loadColorSize(const QSqlDatabase &db, const QVariant &prodId, QStandardItemModel *colors, QStandardItemModel *sizes);

} // namespace ProductLines
