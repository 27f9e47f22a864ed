// Every gated function of the main menu, for every role string: it opens exactly when
// the operator's role holds one of its letters, and is refused with its text otherwise.
#include "DataModule.h"
#include "MainMenuItems.h"
#include "ReliabilityLine.h"
#include "Sql.h"
#include "Fixture.h"
#include "frmMain.h"

#include <QAction>
#include <QTest>
#include <memory>

namespace {

// Every combination of the role letters, and strings that resemble a letter without
// being it: lower case, full width, look-alike Cyrillic, pattern characters, SQL; none
// longer than the ten characters the column holds.
QStringList roleStrings()
{
    const QString letters = QStringLiteral("ABCDEFGH");
    QStringList roles;
    for (int mask = 0; mask < (1 << letters.size()); ++mask) {
        QString r;
        for (int i = 0; i < letters.size(); ++i)
            if (mask & (1 << i))
                r += letters[i];
        roles << r;
    }
    roles << QStringLiteral("abcdefgh") << QStringLiteral("ＡＢＣＤＥＦＧＨ") << QStringLiteral("АВСЕН") // Cyrillic
          << QStringLiteral("%") << QStringLiteral("_") << QStringLiteral("*") << QStringLiteral(".*")
          << QStringLiteral("[A-H]") << QStringLiteral("';DROP--") << QStringLiteral("' OR 1=1")
          << QStringLiteral("IJKLMNOPQ0") << QStringLiteral("\u200B\u200B")
          << QStringLiteral("A\u0301") << QString(10, u' ');
    return roles;
}

} // namespace

class TestRoleGates : public QObject
{
    Q_OBJECT
private slots:
    void everyItemForEveryRole();
};

void TestRoleGates::everyItemForEveryRole()
{
    ReliabilityLine line(QStringLiteral("security: role gates (%1)").arg(TestDatabase::engineName()));
    Fixture f(DataSet::Empty, QStringLiteral("")); // an operator without any role
    TfrmMain win;

    // Extra actions last: an item's opener is also given to the action that shares its window.
    QList<MainMenuItem> items;
    for (const MainMenu &m : mainMenus())
        for (const MainMenuItem &it : m.items)
            if (!it.name.isEmpty())
                items << it;
    items << extraActions();
    // A recorder stands in for every window, so that only the gate decides.
    QStringList opened;
    for (const MainMenuItem &it : items)
        win.setOpener(it.name, [&opened, name = it.name] { opened << name; });

    QStringList wrong;
    QVariantList roles = {QVariant(QMetaType::fromType<QString>())}; // no role at all (NULL)
    for (const QString &r : roleStrings())
        roles << r;
    for (const QVariant &role : roles) {
        Sql::run(f.db.server(), QStringLiteral("UPDATE STAFF SET ROLE = :R WHERE ID = 1"), {{"R", role}});
        const QString held = role.toString();
        for (const MainMenuItem &it : items) {
            bool entitled = it.gate.isEmpty();
            for (const QChar letter : it.gate)
                entitled = entitled || held.contains(letter);
            opened.clear();
            f.spy->clear();
            QAction *a = win.action(it.name);
            QVERIFY2(a, qPrintable(it.name));
            a->trigger();
            ++line.ops;
            // A hidden item is out of the operator's reach and opens nothing for anyone.
            const bool ok = it.hidden   ? opened.isEmpty()
                            : entitled ? opened == QStringList{it.name} && f.spy->messages.isEmpty()
                                       : opened.isEmpty() && f.spy->messages.size() == 1 &&
                                             f.spy->messages.first().kind == int(mbError) && f.spy->lastText() == it.refusal;
            if (!ok)
                wrong << QStringLiteral("%1 as \"%2\": %3")
                             .arg(it.name, held, it.hidden ? "hidden but opened" : entitled ? "not opened" : "not refused");
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
}

QTEST_MAIN(TestRoleGates)
#include "tst_rolegates.moc"
