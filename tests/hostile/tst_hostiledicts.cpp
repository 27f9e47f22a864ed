// Hostile values typed into every dictionary: the search field (with 查找) and every
// editable cell of a row, each value posted as the operator posts a row.
#include "DataModule.h"
#include "DictGrid.h"
#include "DictModel.h"
#include "Dictionaries.h"
#include "HostileCorpus.h"
#include "HostileRun.h"
#include "MsgBoxSpy.h"
#include "ReliabilityLine.h"
#include "TestDatabase.h"
#include "TableSnapshot.h"
#include "TestStaff.h"
#include "frmPrtBscTbl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestHostileDicts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_line = std::make_unique<ReliabilityLine>(QStringLiteral("hostile input: dictionary windows (%1)").arg(TestDatabase::engineName())); }
    void cleanupTestCase() { m_line.reset(); }
    void dictionary_data();
    void dictionary();

private:
    std::unique_ptr<ReliabilityLine> m_line;
};

void TestHostileDicts::dictionary_data()
{
    QTest::addColumn<QString>("item");
    for (const char *item : {"nProduct", "N7", "nStore", "N6", "N4", "nInventory", "nDept", "nStaff", "nWorkKind",
                             "nSupplier", "nCustomer", "nBanks", "nTranSport", "nPlace", "nSysParam"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestHostileDicts::dictionary()
{
    QFETCH(QString, item);
    TestDatabase db;
    TDM dm;
    dm.setConnections(db.server(), db.local());
    auto spy = MsgBoxSpy::install();
    const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("操作员"), QStringLiteral("ABCDEFGH"));
    TestStaff::login(dm, s, s);
    const QStringList values = HostileCorpus::values(HostileCorpus::valuesPerField());

    auto w = CreateDictionary(item);
    QVERIFY(w);
    w->resize(1000, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *grid = w->findChild<DictGrid *>(QStringLiteral("dbgResult"));
    auto *modify = w->findChild<QPushButton *>(QStringLiteral("btnModify"));
    QVERIFY(grid && modify);
    DictModel *model = grid->dictModel();

    HostileRun run(item, w.get(), {db.server()}, spy);
    run.mayChange = {model->tableName().toUpper()};
    // The search field, each value searched for.
    auto *keyword = w->findChild<QLineEdit *>(QStringLiteral("edKeyWord"));
    {
        HostileRun search(item, keyword->parentWidget(), {db.server()}, spy);
        search.commit = [&] { QTest::keyClick(keyword, Qt::Key_Return); };
        search.typeIntoFields(values);
        run.faults << search.faults;
        run.typed += search.typed;
        run.fieldsTyped << search.fieldsTyped;
    }
    w->findChild<QPushButton *>(QStringLiteral("btnReset"))->click();

    // Dictionaries edited elsewhere (products) offer the search only.
    if (modify->isEnabled()) {
        modify->click();
        QVERIFY(grid->isEditing());
        // A blank new row is stored or refused in words, never by the engine.
        grid->setFocus();
        grid->insertAtCurrent();
        if (!grid->postCurrent())
            grid->cancelCurrent();
        for (const MsgBoxSpy::Message &m : std::as_const(spy->messages))
            QVERIFY2(!HostileRun::carriesDriverText(m.text), qPrintable(m.text));
        spy->clear();
        // A row to edit, made through the window: its required columns and code filled.
        if (model->rowCount() == 0) {
            grid->insertAtCurrent();
            for (const auto &c : model->schema().columns)
                if ((c.required || c.name == QLatin1String("NUMCODE") || c.name == QLatin1String("NAME")) &&
                    model->value(0, c.name).isNull())
                    model->setValue(0, c.name, QStringLiteral("H1"));
            QVERIFY2(grid->postCurrent(), qPrintable(spy->lastText()));
            spy->clear();
        }
        // Each cell value is posted; a refused one is given up, as Escape does.
        run.begin = [&] {
            if (!modify->isChecked())
                modify->click();
        };
        run.commit = [&] {
            if (!grid->postCurrent())
                grid->cancelCurrent();
        };
        const TableSnapshot seeded = TableSnapshot::take(db.server());
        run.typeIntoDictGrid(grid, values);
        // The typed values reached the table: the walker edits for real.
        QVERIFY2(!TableSnapshot::take(db.server()).changesSince(seeded, {}).isEmpty(), "no typed value was stored");
    }

    m_line->ops += run.typed;
    qInfo("%s: %lld values typed into %lld fields: %s", qPrintable(item), run.typed, qint64(run.fieldsTyped.size()),
          qPrintable(run.fieldsTyped.join(u',')));
    for (const QString &f : run.faults.mid(0, 30))
        qWarning("%s", qPrintable(f));
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
}

QTEST_MAIN(TestHostileDicts)
#include "tst_hostiledicts.moc"
