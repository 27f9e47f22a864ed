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
#include "TestStaff.h"
#include "frmPrtBscTbl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestHostileDicts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_line = std::make_unique<ReliabilityLine>(QStringLiteral("hostile input")); }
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
    const QStringList values = HostileCorpus::values(1000);

    auto w = CreateDictionary(item);
    QVERIFY(w);
    w->resize(1000, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *grid = w->findChild<TDictGrid *>(QStringLiteral("dbgResult"));
    auto *modify = w->findChild<QPushButton *>(QStringLiteral("btnModify"));
    QVERIFY(grid && modify);
    TDictModel *model = grid->dictModel();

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

    // A row to edit: one made through the window when the table is empty.
    if (!modify->isChecked())
        modify->click();
    QVERIFY(grid->isEditing());
    if (model->rowCount() == 0) {
        grid->setFocus();
        grid->insertAtCurrent();
        for (const char *f : {"NUMCODE", "NAME", "PRMCODE"})
            if (std::any_of(model->schema().columns.begin(), model->schema().columns.end(),
                            [&](const auto &c) { return c.name == QLatin1String(f); }))
                model->setValue(0, QString::fromLatin1(f), QStringLiteral("H1"));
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
    run.typeIntoDictGrid(grid, values);

    m_line->ops += run.typed;
    qInfo("%s: %lld values typed into %lld fields: %s", qPrintable(item), run.typed, qint64(run.fieldsTyped.size()),
          qPrintable(run.fieldsTyped.join(u',')));
    for (const QString &f : run.faults.mid(0, 30))
        qWarning("%s", qPrintable(f));
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
    QVERIFY2(run.fieldsTyped.size() >= 2, "the walker found no editable cell");
}

QTEST_MAIN(TestHostileDicts)
#include "tst_hostiledicts.moc"
