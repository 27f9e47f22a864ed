/*
 * Copies an executed query into a QStandardItemModel, replacing all it held.
 */
#include "QueryList.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

void FillListModel(QStandardItemModel *model, QSqlQuery &query)
{
    model->clear();
    const QSqlRecord rec = query.record();
    QStringList headers;
    for (int c = 0; c < rec.count(); ++c)
        headers << rec.fieldName(c).toUpper();
    model->setColumnCount(rec.count());
    model->setHorizontalHeaderLabels(headers);
    while (query.next()) {
        QList<QStandardItem *> row;
        for (int c = 0; c < rec.count(); ++c) {
            auto *item = new QStandardItem;
            // Values are stored in EditRole with their SQL types, not as display text.
            item->setData(query.value(c), Qt::EditRole);
            row << item;
        }
        model->appendRow(row);
    }
}
