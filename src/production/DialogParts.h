#pragma once

#include <QString>
#include <QVariantMap>

class QPushButton;
class QSqlQueryModel;
class QWidget;

// Small pieces the production dialogs (press counts, salary sheet) share.
namespace DialogParts {

// A push button with its object name that Enter does not press by default.
QPushButton *button(QWidget *parent, const QString &text, const char *name);

// Runs a read on the server database into the model, every row fetched (the lists are
// short); binds are named without their colon. Throws DbError on failure.
void openModel(QSqlQueryModel *model, const QString &sql, const QVariantMap &binds = {});

} // namespace DialogParts
