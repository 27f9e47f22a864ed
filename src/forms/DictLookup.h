#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The names a lookup column shows for the IDs it stores, and the choices its drop-down
// offers ("编码", "名称").
struct DictLookup {
    struct Item {
        QVariant id;
        QString code;
        QString name;
    };
    QString sql; // SELECT ID, NUMCODE, NAME ...
    QString codeTitle = QStringLiteral("编码");
    QString nameTitle = QStringLiteral("名称");
    QList<Item> items;
    QHash<QString, QString> names; // id as text -> name

    void load(const QSqlDatabase &db); // throws DbError
    QString nameOf(const QVariant &id) const;

    // Text without its trailing blanks (CHAR columns pad with them).
    static QString trimEnd(const QString &s);
};
