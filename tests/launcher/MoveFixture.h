#pragma once

#include "Connections.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// What the tests of the move to a server share: the trial demo company in an embedded
// data folder (made once per test program, copied for each test) and an empty
// PostgreSQL database on the test cluster with a kilnbook.ini naming it.
class MoveFixture
{
public:
    MoveFixture();
    ~MoveFixture();
    MoveFixture(const MoveFixture &) = delete;
    MoveFixture &operator=(const MoveFixture &) = delete;

    // A fresh copy of the trial company's data folder.
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString embeddedFile() const { return dataDir() + QStringLiteral("/kilnbook.db"); }
    QString iniFile() const { return dataDir() + QStringLiteral("/kilnbook.ini"); }
    // kilnbook.ini of the empty target database, with a password file beside it.
    QString targetIni() const { return m_dir.filePath(QStringLiteral("target/kilnbook.ini")); }
    const ServerSettings &target() const { return m_target; }

    // Connections of the test's own to the embedded file and to the target.
    QSqlDatabase source(const QString &name = QStringLiteral("fixture-source")) const;
    QSqlDatabase server(const QString &name = QStringLiteral("fixture-server")) const;

    // Empties the target database again (dropped and made anew).
    void recreateTarget();

    static QByteArray fileHash(const QString &file);
    static QByteArray readFile(const QString &file);
    // Relations (tables, indexes, views, sequences) and functions in the target's schema.
    int targetObjectCount() const;

private:
    static QString trialFolder(); // made once per program
    void adminExec(const QString &sql) const;

    QTemporaryDir m_dir;
    ServerSettings m_target;
};
