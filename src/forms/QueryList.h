#pragma once

class QSqlQuery;
class QStandardItemModel;

// Copies a (forward-only) query's rows into a small list model for a drop-down; the
// headers are the query's field names, in upper case.
void FillListModel(QStandardItemModel *model, QSqlQuery &query);
