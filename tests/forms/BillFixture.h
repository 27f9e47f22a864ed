/*
 * Builds a customer bill window on a fresh pair of databases and gives tests operator-style ways
 * to drive it. TestBillForm is a sales bill that takes each new number from the local counter when
 * bound to the local file, otherwise from the server's bill numbers. BillFixture seeds identical
 * products and a customer into both databases, adds and logs in one operator, and only then
 * creates and shows the window. The helpers go through the grid's own editors and keys, so the
 * framework's checks run as they would for a clerk. Message boxes go to the spy, which tests read
 * and answer.
 */
#pragma once

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "LocalCounters.h"
#include "LookupCombo.h"
#include "MsgBoxSpy.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmPrtBillCus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The smallest customer bill: sales-bill tables, numbered like a server bill (or a
// local one when bound to the local file). It replaces nothing else, so every default
// step of the framework is what runs.
class TestBillForm : public TfrmPrtBillCus
{
public:
    // The second argument names the bill's tables; the tests read them as BILLSELLP for headers
    // and BILLSELLC for lines.
    TestBillForm() : TfrmPrtBillCus(QStringLiteral("frmTestBill"), QStringLiteral("BILLSELL"))
    {
        // This title is the second half of the printed sheet title, so with report name 佛山瓷业 the
        // print reads 佛山瓷业--测试单.
        lbFormTitle->setText(QStringLiteral("测试单"));
    }
    using TfrmPrtBillInp::bindDatabase;
    using TfrmPrtBillInp::refuseLine;
    // Whatever colorSizeTyped returns; it starts false and nothing in these tests changes it.
    bool colorSizeTypedValue = false;

protected:
    void qryParentNewRecord() override
    {
        // The base step runs first, so the number set below is the one the new header keeps.
        TfrmPrtBillCus::qryParentNewRecord();
        // Both counters are keyed by the header table name; on a fresh server database the first
        // number is 1001.
        const QString no = boundToLocal() ? NextLocalCounter(DM().dbLocal(), QStringLiteral("BILLSELLP"))
                                          : DM().NextBillNo(QStringLiteral("BILLSELLP"));
        qryParent()->setValue(QStringLiteral("BILLNO"), no);
    }
    bool colorSizeTyped() const override { return colorSizeTypedValue; }
};

// A fresh database with three products, a customer and an operator with role C.
struct BillFixture {
    TestDatabase db;
    TDM dm;
    // Installed before the window exists, so no message box from construction onward is shown for
    // real.
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    // Declared last, so it is destroyed first, before the data module and the databases it uses.
    std::unique_ptr<TestBillForm> w;

    // The default role string contains C, which modifying a confirmed bill needs; passing D alone
    // tests the refusal.
    explicit BillFixture(const QString &role = QStringLiteral("ABCDEF"))
    {
        dm.setConnections(db.server(), db.local());
        // Both databases get the same rows, so lookups resolve whichever one the window is bound
        // to.
        for (const QSqlDatabase &d : {db.server(), db.local()}) {
            Sql::run(d, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, "
                                       "PIECE2BOX, M2PIECE, KG2PIECE) VALUES (1, 'P600', '抛光砖', '600×600', '箱', 10.4, 9, 8, 4, 0.36, 8)"));
            Sql::run(d, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, "
                                       "PIECE2BOX, M2PIECE, KG2PIECE) VALUES (2, 'P800', '仿古砖', '800×800', '箱', 20.3, 18, 15, 3, 0.64, 12)"));
            Sql::run(d, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C01', '佛山陶瓷店', 'FSTCD')"));
        }
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("张三"), role);
        TestStaff::add(db.local(), 1, QStringLiteral("001"), QStringLiteral("张三"), role);
        // Login must come before the window is created, because construction and numbering use the
        // logged-in data module.
        TestStaff::login(dm, s, s);
        w = std::make_unique<TestBillForm>();
        w->resize(1100, 520);
        w->show();
        w->activateWindow();
        // A failure only warns; the test goes on and its own checks decide.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("bill window not exposed");
    }

    // Returns null when no child has that object name.
    template <typename T> T *child(const char *name) const { return w->findChild<T *>(QString::fromLatin1(name)); }
    void click(const char *button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    BillGrid *grid() const { return w->dbgBill(); }
    BillLines *lines() const { return w->qryChild(); }
    QVariant scalar(const QString &sql, Sql::Bindings b = {}) const { return Sql::scalar(db.server(), sql, b); }
    void run(const QString &sql, Sql::Bindings b = {}) const { Sql::run(db.server(), sql, b); }

    // Types into a cell as the operator does: the cell's editor, the text, Enter.
    void type(int row, const QString &field, const QString &text) const
    {
        // A failing QVERIFY2 returns from type only, and the calling test carries on.
        grid()->goTo(row, field);
        QWidget *ed = grid()->openEditor();
        QVERIFY2(ed, qPrintable(QStringLiteral("no editor for ") + field));
        if (auto *combo = qobject_cast<LookupCombo *>(ed)) {
            // An editable combo gets its text replaced by typing. For a fixed list, the matching
            // item is chosen; an unknown text gives index -1, which leaves no item selected.
            if (combo->isEditable()) {
                combo->lineEdit()->selectAll();
                QTest::keyClicks(combo->lineEdit(), text);
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            } else {
                combo->setCurrentIndex(combo->findText(text));
                QTest::keyClick(combo, Qt::Key_Return);
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(ed)) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // Queued updates from the Enter key are handled before the caller reads the lines.
        QCoreApplication::processEvents();
    }

    // Adds a line with a product code and a quantity; Insert, code, quantity, post.
    void addLine(const QString &code, const QString &qty) const
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Insert);
        // Insert appends at the end, so the new line is the last row.
        const int row = lines()->rowCount() - 1;
        type(row, QStringLiteral("InvNo"), code);
        type(row, QStringLiteral("QTY"), qty);
        grid()->postLine();
        QCoreApplication::processEvents();
    }

    // A saved bill straight in the table: number, date, state and lines of product 1.
    void storeBill(const QSqlDatabase &d, const QString &no, const QDateTime &date, int state, int lineCount = 1) const
    {
        Sql::run(d, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID) VALUES (:N, :D, 1, :S, 1)"),
                 {{QStringLiteral("N"), no}, {QStringLiteral("D"), Dialect::bindDate(date)}, {QStringLiteral("S"), state}});
        for (int i = 1; i <= lineCount; ++i)
            Sql::run(d, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:N, :I, 1, 10, 1, 10)"),
                     {{QStringLiteral("N"), no}, {QStringLiteral("I"), i}});
    }
    QString shownNo() const { return child<QLineEdit>("edBillNo")->text(); }
};
