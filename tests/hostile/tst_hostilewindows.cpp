// Hostile values typed through the bill windows (every header field and every line
// column, each value followed by a save) and the query windows (every condition field,
// each value followed by a query). Nothing may crash, no driver text may reach the
// operator, and no row may change but the bills the operator saved.
#include "BillGrid.h"
#include "BillLines.h"
#include "Dialect.h"
#include "FieldWalker.h"
#include "HostileCorpus.h"
#include "HostileFixture.h"
#include "HostileRun.h"
#include "LookupCombo.h"
#include "ReliabilityLine.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"
#include "StocktakeStore.h"
#include "frmBillBal.h"
#include "frmPrtBillInp.h"
#include "frmReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestHostileWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_line = std::make_unique<ReliabilityLine>(QStringLiteral("hostile input: bill and query windows (%1)").arg(TestDatabase::engineName())); }
    void cleanupTestCase() { m_line.reset(); }
    void billWindow_data();
    void billWindow();
    void queryWindow_data();
    void queryWindow();
    void stocktakeWindow();
    void reportCentre_data();
    void reportCentre();

private:
    void report(const HostileRun &run, const QString &item);
    std::unique_ptr<ReliabilityLine> m_line;
};

namespace {

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

// A header the save accepts: the first entry of every empty drop-down.
void fillHeader(QWidget *w)
{
    for (QComboBox *c : w->findChildren<QComboBox *>()) {
        if (!c->isVisible() || !c->isEnabled() || c->currentIndex() >= 0 || c->count() == 0 ||
            c->parentWidget()->inherits("QAbstractItemView") || c->parentWidget()->parentWidget()->inherits("QAbstractItemView"))
            continue;
        c->setCurrentIndex(0);
        emit c->activated(0); // as the operator's choice
    }
}

// A line the save accepts (product 1), left under edit; false when the bill is full.
bool addLine(TfrmPrtBillInp *bill)
{
    BillGrid *g = bill->dbgBill();
    if (bill->qryChild()->rowCount() >= bill->documentStore()->lineLimit() - 1 || !g->addLine())
        return false;
    BillLines *l = bill->qryChild();
    const int row = l->editRow();
    const QList<std::pair<const char *, QVariant>> line = {
        {"INVID", 1}, {"PRODID", 1}, {"PRODCLS", 10}, {"COLORNO", "A1"}, {"SIZENO", "S1"}, {"QTY", 6},
        {"SHOWQTY", 6}, {"SHOWUNIT", QString::fromUtf8("片")}, {"PRICE", 2}, {"SHOWPRICE", 2}, {"P2B", 6}};
    for (const auto &[f, v] : line)
        if (l->hasField(QString::fromLatin1(f)))
            l->setValue(row, QString::fromLatin1(f), v);
    return true;
}

} // namespace

void TestHostileWindows::report(const HostileRun &run, const QString &item)
{
    m_line->ops += run.typed;
    qInfo("%s: %lld values typed into %lld fields: %s", qPrintable(item), run.typed, qint64(run.fieldsTyped.size()),
          qPrintable(run.fieldsTyped.join(u',')));
    for (const QString &f : run.faults.mid(0, 40))
        qWarning("%s", qPrintable(f));
}

void TestHostileWindows::billWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QStringList>("tables"); // what a save writes
    QTest::addColumn<QStringList>("header"); // field=value pairs a save needs typed
    const QStringList stock = {"SYSPARAM", "PRODSTOCK"};
    QTest::newRow("sales bill") << "nBillSell" << "btnOK" << stock + QStringList{"BILLSELLP", "BILLSELLC"} << QStringList();
    QTest::newRow("order") << "nBillOrder" << "btnOK" << stock + QStringList{"BILLORDERP", "BILLORDERC"}
                           << QStringList{"edOrderATM=100"};
    QTest::newRow("stock adjustment") << "nBillProdOut" << "btnOK" << stock + QStringList{"BILLPRODOUTP", "BILLPRODOUTC"}
                                      << QStringList();
    QTest::newRow("warehouse receipt") << "NBillIn" << "btnOK" << stock + QStringList{"TBILLINP", "TBILLINC", "TSUPACC"}
                                       << QStringList();
    QTest::newRow("intake count") << "nBillProdIn" << "btnOK" << QStringList{"BILLPRODINP", "BILLPRODINC"} << QStringList();
    QTest::newRow("material receipt") << "nBillStrIn" << "btnOK" << QStringList{"BILLSTRINP", "BILLSTRINC"} << QStringList();
    QTest::newRow("material issue") << "nBillStrOut" << "btnOK" << QStringList{"BILLSTROUTP", "BILLSTROUTC"} << QStringList();
    QTest::newRow("customer receipt") << "nBillPay" << "btnSave" << QStringList{"SYSPARAM", "BILLPAY"}
                                      << QStringList{"lcCus=1", "edAmt=100"};
    QTest::newRow("supplier payment") << "N15" << "btnSave" << QStringList{"SYSPARAM", "TBILLPAYOUT", "TSUPACC"}
                                      << QStringList{"lcCus=1", "edAmt=100"};
}

void TestHostileWindows::billWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, save);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, header);
    HostileFixture f;
    QWidget *w = f.open(item);
    QVERIFY2(w, qPrintable(item + " opened no window"));
    QPushButton *insert = button(w, "btnInsert");
    QPushButton *ok = w->findChild<QPushButton *>(save);
    QVERIFY(insert && ok);
    const QStringList values = HostileCorpus::values(HostileCorpus::valuesPerField());

    HostileRun run(item, w, {f.db.server()}, f.spy);
    run.mayChange = QSet<QString>(tables.begin(), tables.end());
    // Every write of a bill leaves its journal rows.
    run.mayChange << QStringLiteral("JOURNAL") << QStringLiteral("JOURNALHEAD");
    auto *bill = qobject_cast<TfrmPrtBillInp *>(w);
    run.begin = [&] {
        if (insert->isEnabled() && insert->isVisible()) {
            insert->click();
            fillHeader(w);
            for (const QString &pair : header) {
                QWidget *field = w->findChild<QWidget *>(pair.section(u'=', 0, 0));
                if (auto *lookup = qobject_cast<LookupCombo *>(field)) {
                    lookup->setKeyValue(pair.section(u'=', 1).toInt()); // an ID picked from the list
                    emit lookup->activated(lookup->currentIndex());
                } else if (field) {
                    FieldWalker::typeInto(field, pair.section(u'=', 1));
                }
            }
            f.spy->clear();
        }
    };
    // The operator confirms the save when asked ("单据核对无误吗？").
    run.commit = [&] {
        f.spy->answer(mrOk);
        f.spy->answer(mrYes);
        ok->click();
    };
    const TableSnapshot start = TableSnapshot::take(f.db.server());
    // Header fields: each value saved with one good line.
    const auto begin = run.begin;
    if (bill)
        run.begin = [&, begin] {
            begin();
            if (bill->qryChild()->rowCount() == 0 && addLine(bill))
                bill->dbgBill()->postLine();
        };
    run.typeIntoFields(values);
    // Line fields: a value per line, a bill saved every few lines.
    if (bill) {
        run.begin = begin;
        run.abandon = [&] {
            bill->OpenBill(QString());
            f.spy->clear();
        };
        run.typeIntoGrid(bill->dbgBill(), bill->dbgBill()->shownFields(), [&] { return addLine(bill); }, 10, values);
    }
    report(run, item);
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
    // Bills were saved: the values met the database, not only the window's checks.
    QVERIFY2(!TableSnapshot::take(f.db.server()).changesSince(start, {}).isEmpty(), "no bill was saved");
}

void TestHostileWindows::queryWindow_data()
{
    QTest::addColumn<QString>("item");
    for (const char *item : {"nBillQrySell", "nBillQrySell2", "nBillQryOrder", "nBillQryProdIn2", "nBillQryPay", "N16",
                             "nSellCfm", "N13", "nBillQryProdIn", "nBillQryProdOut", "nBillQryStrIn", "nBillQryStrOut"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestHostileWindows::queryWindow()
{
    QFETCH(QString, item);
    HostileFixture f;
    QWidget *w = f.open(item);
    QVERIFY2(w, qPrintable(item + " opened no window"));
    const QStringList values = HostileCorpus::values(HostileCorpus::valuesPerField());
    HostileRun run(item, w, {f.db.server()}, f.spy);
    // Every condition switched on, so that each typed value takes part in the query.
    run.begin = [&] {
        for (QCheckBox *c : w->findChildren<QCheckBox *>())
            if (c->objectName().startsWith(QLatin1String("chk")) && c->isVisible() && !c->isChecked())
                c->setChecked(true);
    };
    QPushButton *query = nullptr;
    for (const char *name : {"btnQuery", "btnQry", "btnFind", "btnRefresh"})
        if (!query)
            query = button(w, name);
    run.commit = [&] {
        if (query)
            query->click();
    };
    run.typeIntoFields(values);
    report(run, item);
    QVERIFY2(query, "no query button");
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
}


// The stocktaking bill: every value into the creation panel followed by "确   认", then
// into the two columns the keeper types ("单价", "实点数"), each line written as it is left.
void TestHostileWindows::stocktakeWindow()
{
    HostileFixture f;
    // Goods in store 1, so that a stocktaking has lines to count.
    f.run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('9001', :D, 1, 10, 1)",
          {{":D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-1))}});
    for (int prod : {1, 2})
        f.run("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
              "VALUES ('9001', :S, :P, 10, 'A1', 'S1', 50, 10)", {{":S", prod}, {":P", prod}});
    auto *bal = qobject_cast<TfrmBillBal *>(f.open(QStringLiteral("mmiBalDetail")));
    QVERIFY(bal);
    const QStringList values = HostileCorpus::values(HostileCorpus::valuesPerField());
    HostileRun run(QStringLiteral("mmiBalDetail"), bal, {f.db.server()}, f.spy);
    // The journal records each change in the same transaction.
    run.mayChange = {QStringLiteral("TBILLBALP"), QStringLiteral("TBILLBALC"), QStringLiteral("JOURNAL"),
                     QStringLiteral("JOURNALHEAD")};
    QWidget *panel = bal->findChild<QWidget *>(QStringLiteral("pnlBaldate"));
    run.begin = [&] {
        if (!panel->isVisible())
            button(bal, "btnNew")->click();
    };
    run.commit = [&] { button(bal, "btnOK")->click(); };
    run.typeIntoFields(values);

    button(bal, "btnCancel")->click();
    bal->OpenBill(StocktakeStore(f.dm.context()).create(StocktakeStore::momentOf(QDate::currentDate()), 1).billNo);
    QVERIFY(bal->lines()->rowCount() > 0);
    run.begin = [] {};
    run.commit = [] {};
    run.abandon = [&] { bal->lines()->cancel(); };
    // Lines are never added here: the next counted line is taken up for editing instead.
    int next = 0;
    auto takeUpLine = [&] {
        BillLines *l = bal->lines();
        if (!l->isEditingLine())
            l->setValue(next++ % l->rowCount(), QStringLiteral("DSPT"), QVariant());
        return true;
    };
    run.typeIntoGrid(bal->grid(), {QStringLiteral("PRICE"), QStringLiteral("ACTQTY")}, takeUpLine, 1, values);
    report(run, QStringLiteral("mmiBalDetail"));
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
    QVERIFY(f.scalar("SELECT COUNT(*) FROM TBILLBALC WHERE ACTQTY IS NOT NULL").toInt() > 0);
}

void TestHostileWindows::reportCentre_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("ledger") << QStringLiteral("库存产品进出存流水帐");
    QTest::newRow("month report") << QStringLiteral("产品库存月报表");
}

// The report centre's fields, each value followed by a run of the report: its output is
// closed again as soon as it shows. Reports only read.
void TestHostileWindows::reportCentre()
{
    QFETCH(QString, caption);
    HostileFixture f;
    f.open(QStringLiteral("nReport"));
    TfrmReport *w = TfrmReport::ShowReport();
    QVERIFY(w);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *m = QApplication::activeModalWidget())
            if (!m->inherits("QMessageBox"))
                m->close();
    });
    closer.start(20);
    HostileRun run(caption, w, {f.db.server()}, f.spy);
    run.begin = [&] {
        if (w->currentTitle() != caption)
            w->SelectReport(w->lstReport->row(w->lstReport->findItems(caption, Qt::MatchExactly).first()));
        if (w->lcProd->isEnabled() && w->lcProd->currentIndex() < 0)
            w->lcProd->setKeyValue(1);
    };
    run.commit = [&] { w->btnGoClick(); };
    run.typeIntoFields(HostileCorpus::values(HostileCorpus::valuesPerField()));
    report(run, caption);
    QVERIFY2(run.fieldsTyped.contains(QStringLiteral("dtpFrom")), qPrintable(run.fieldsTyped.join(u',')));
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
    w->close();
}

QTEST_MAIN(TestHostileWindows)
#include "tst_hostilewindows.moc"
