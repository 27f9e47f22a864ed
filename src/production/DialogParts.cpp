/*
 * Helpers for the production dialogs: a button factory, and a loader that runs a prepared, bound
 * query on the main database into a model.
 */
#include "DialogParts.h"

#include "DataModule.h"
#include "DbError.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace DialogParts {

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Stops the button from becoming the dialog's default, so Enter does not press it.
    b->setAutoDefault(false);
    return b;
}

void openModel(QSqlQueryModel *model, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q(DM().dbMain());
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(u':' + it.key(), it.value());
    if (!q.exec())
        throw DbError(q.lastError().text());
    model->setQuery(std::move(q));
    // Fetching until canFetchMore is false makes rowCount the full result size.
    while (model->canFetchMore())
        model->fetchMore();
}

} // namespace DialogParts
