// Hostile values typed through the bill windows (every header field and every line
// column, each value followed by a save), the query windows (every condition field,
// each value followed by a query), the grading window and the production dialogs. Nothing may crash, no driver text may reach the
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
#include "DatePicker.h"
#include "GradingLines.h"
#include "frmBillBal.h"
#include "frmBillProdCls.h"
#include "frmBillPrsCnt.h"
#include "frmBillSalary.h"
#include "frmPrtBillInp.h"
#include "frmReport.h"

#include <QCheckBox>
#include <QDialog>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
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
    void gradingWindow();
    void pressCountDialog();
    void salaryDialog();
    void reportCentre_data();
    void reportCentre();

private:
    void report(const HostileRun &run, const QString &item);
    // Walks a production dialog opened from the menu: set-up names what begin/commit do and
    // types the values; the faults found come back.
    QStringList walkDialog(HostileFixture &f, const QString &item, const QStringList &tables,
                           const std::function<void(QDialog *, HostileRun &)> &walk);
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
    // Some typed counts were stored on the way (the last value typed may well clear a
    // line again, which leaves it "not counted").
    QVERIFY(f.scalar("SELECT COUNT(*) FROM JOURNAL WHERE DOCKIND = 'TBILLBAL' AND ACTION = 'linechanged' "
                     "AND DETAIL NOT LIKE '%ACTQTY=,%'").toInt() > 0);
}

// The grading window: the day and product fields, then every column of the grading
// grid, each value posted as a line (a refused line is given up).
void TestHostileWindows::gradingWindow()
{
    HostileFixture f;
    auto *w = qobject_cast<TfrmBillProdCls *>(f.open(QStringLiteral("nBillProdCls")));
    QVERIFY(w);
    const QDate today = f.dm.context().ServerNow().date();
    const QStringList values = HostileCorpus::values(HostileCorpus::valuesPerField());
    HostileRun run(QStringLiteral("nBillProdCls"), w, {f.db.server()}, f.spy);
    run.mayChange = {QStringLiteral("BILLPRODCLSP"), QStringLiteral("BILLPRODCLSC"), QStringLiteral("JOURNAL"),
                     QStringLiteral("JOURNALHEAD")};
    // A day still open to grading and a product, whatever the last value left there.
    run.begin = [&] {
        if (w->lcInv1->keyValue().toInt() != 1 || w->shownDay() != today || !w->isEditable()) {
            w->lcInv1->setKeyValue(1);
            w->dtpBillDate->setDate(today);
            w->Refresh();
        }
    };
    run.commit = [&] { w->postLine(); };
    run.typeIntoFields(values);
    GradingLines *lines = w->qryProdCls();
    run.commit = [&] {
        if (!w->postLine())
            lines->cancel();
    };
    // A new line holds a sound colour, size and count, so that a value its column accepts
    // is stored with it.
    auto lineToType = [&] {
        if (lines->isTyping())
            return lines->editRow();
        if (!w->newLine())
            return -1;
        const int row = lines->editRow();
        for (const auto &[field, value] : {std::pair{"COLORNO", "A1"}, std::pair{"SIZENO", "S1"}, std::pair{"FIRSTQTY", "5"}})
            lines->setData(lines->index(row, int(GradingLines::fields().indexOf(QString::fromLatin1(field)))),
                           QString::fromLatin1(value), Qt::EditRole);
        return row;
    };
    run.typeIntoTable(w->dbgProdCls, lineToType, values);
    report(run, QStringLiteral("nBillProdCls"));
    QVERIFY2(run.fieldsTyped.contains(QStringLiteral("grid.色号")), qPrintable(run.fieldsTyped.join(u',')));
    QVERIFY2(run.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(run.faults.size())));
    QVERIFY(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt() > 0);
}

QStringList TestHostileWindows::walkDialog(HostileFixture &f, const QString &item, const QStringList &tables,
                                           const std::function<void(QDialog *, HostileRun &)> &walk)
{
    QStringList faults;
    const bool shown = f.walkDialog(item, [&](QDialog *dialog) {
        HostileRun run(item, dialog, {f.db.server()}, f.spy);
        run.mayChange = QSet<QString>(tables.begin(), tables.end());
        run.mayChange << QStringLiteral("JOURNAL") << QStringLiteral("JOURNALHEAD");
        walk(dialog, run);
        report(run, item);
        faults = run.faults;
        if (run.fieldsTyped.isEmpty())
            faults << item + QStringLiteral(": no field typed into");
    });
    if (!shown)
        faults << item + QStringLiteral(" showed no dialog");
    return faults;
}

// The press readings: every field of a new reading, each value followed by "保存"; the
// other fields hold a sound reading, so a value that passes its checks is stored, and
// each reading is of another day, so no two share their key.
void TestHostileWindows::pressCountDialog()
{
    HostileFixture f;
    f.run("INSERT INTO PRSNO (PRSNO, WORKSHOP, PRODKINDID) VALUES ('Y1', '1车间', 1)");
    f.dm.RefreshBaseData();
    const QDate today = f.dm.context().ServerNow().date();
    const QStringList faults = walkDialog(f, QStringLiteral("nBillPrsCnt"), {QStringLiteral("BILLPRSCNT")},
                                          [&](QDialog *d, HostileRun &run) {
        auto *w = qobject_cast<TfrmBillPrsCnt *>(d);
        QVERIFY(w);
        const QList<std::pair<QLineEdit *, const char *>> sound = {
            {w->edLastCnt, "1000"}, {w->edEndCnt, "5000"}, {w->edLastBrick, "10"}, {w->edEndBrick, "20"}};
        int day = 0;
        run.begin = [&] {
            if (!w->pnlEntry->isEnabled())
                w->btnInsert->click();
            w->dtpCntDate->setDate(today.addDays(-++day));
            fillHeader(w);
            for (const auto &[field, text] : sound)
                if (field->text().trimmed().isEmpty())
                    field->setText(QString::fromLatin1(text));
        };
        run.commit = [&] { w->btnSave->click(); };
        run.typeIntoFields(HostileCorpus::values(HostileCorpus::valuesPerField()));
    });
    for (const QString &fault : faults.mid(0, 40))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    QVERIFY2(f.scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt() > 0, "no reading was saved");
}

// The pay sheet: the month and deposit fields, then every typed column of a generated
// sheet, each value saved as it is entered.
void TestHostileWindows::salaryDialog()
{
    HostileFixture f;
    f.run("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (90, '00', '压制车间')");
    f.run("INSERT INTO WORKKIND (ID, NUMCODE, NAME, WORKPNT) VALUES (90, '90', '压机工', 1.2)");
    f.run("INSERT INTO STAFF (ID, NUMCODE, NAME, DEPID, WORKKINDID, ISACTIVE) VALUES "
          "(901, 'P01', '张建国', 90, 90, 1), (902, 'P02', '李桂英', 90, 90, 1)");
    const QDate today = f.dm.context().ServerNow().date();
    const QStringList faults = walkDialog(f, QStringLiteral("nBillSalary"), {QStringLiteral("BILLSALARY")},
                                          [&](QDialog *d, HostileRun &run) {
        auto *w = qobject_cast<TfrmBillSalary *>(d);
        QVERIFY(w);
        auto *depts = static_cast<QSqlQueryModel *>(w->dbgDept->model());
        int shop = 0;
        while (shop < depts->rowCount() && depts->record(shop).value(QStringLiteral("ID")).toInt() != 90)
            ++shop;
        QVERIFY(shop < depts->rowCount());
        // The press shop's sheet of this month, generated once.
        run.begin = [&] {
            if (w->dbgDept->currentIndex().row() != shop)
                w->dbgDept->selectRow(shop);
            if (w->month() != QDate(today.year(), today.month(), 1))
                w->dtpSalaryMonth->setDate(today);
            if (w->sheet()->rowCount() == 0)
                w->btnGenerate->click();
        };
        run.begin();
        const TableSnapshot generated = TableSnapshot::take(f.db.server());
        run.typeIntoFields(HostileCorpus::values(HostileCorpus::valuesPerField()));
        w->pcSalary->setCurrentIndex(2); // every column
        run.typeIntoTable(w->grids.last(), [&] { return w->sheet()->rowCount() > 0 ? 0 : -1; },
                          HostileCorpus::values(HostileCorpus::valuesPerField()));
        // Values met the store, not only the grid.
        QVERIFY2(!TableSnapshot::take(f.db.server()).changesSince(generated, {}).isEmpty(), "no typed value was saved");
    });
    for (const QString &fault : faults.mid(0, 40))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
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
