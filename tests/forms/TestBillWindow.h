#pragma once

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Fixture.h"
#include "LocalCounters.h"
#include "LookupCombo.h"
#include "ProductRef.h"
#include "WindowDriver.h"
#include "frmPrtBillCus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The framework's bill rules with a line rule of its own: a product and a quantity, so
// that the window shows what the store refuses before the line is handed on.
class TestLineStore : public BillDocumentStore
{
public:
    using BillDocumentStore::BillDocumentStore;

protected:
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override
    {
        const ProductRef::Named p = ProductRef::lookup(m_db, values.value(QStringLiteral("INVID")),
                                                       values.value(ProductRef::kTypedCode).toString());
        if (const QString r = ProductRef::codeRefusal(p.code, p.name); !r.isEmpty())
            return Outcome::refused(r, QStringLiteral("INVNO"));
        if (values.value(QStringLiteral("QTY")).isNull())
            return Outcome::refused(QStringLiteral("数量未填写!"), QStringLiteral("QTY"));
        return Outcome::done(billNo);
    }
};

// The smallest customer bill: sales-bill tables, numbered like a server bill (or a
// local one when bound to the local file). It replaces nothing else, so every default
// step of the framework is what runs; its store is the framework's with the line rule
// above.
class TestBillForm : public TfrmPrtBillCus
{
public:
    TestBillForm() : TfrmPrtBillCus(QStringLiteral("frmTestBill"), QStringLiteral("BILLSELL"))
    {
        lbFormTitle->setText(QStringLiteral("测试单"));
    }
    using TfrmPrtBillInp::bindDatabase;
    using TfrmPrtBillInp::refuseLine;
    bool colorSizeTypedValue = false;

    // The framework's own bill rules, on whichever database the window is bound to.
    std::unique_ptr<BillDocumentStore> documentStore() const override
    {
        return std::make_unique<TestLineStore>(DM().context(), boundDatabase(), TableStem);
    }

protected:
    void qryParentNewRecord() override
    {
        TfrmPrtBillCus::qryParentNewRecord();
        const QString no = boundToLocal() ? NextLocalCounter(DM().dbLocal(), QStringLiteral("BILLSELLP"))
                                          : DM().NextBillNo(QStringLiteral("BILLSELLP"));
        qryParent()->setValue(QStringLiteral("BILLNO"), no);
    }
    bool colorSizeTyped() const override { return colorSizeTypedValue; }
};

// The test bill window on the bills data set, at the clerk's size, with the keys the
// clerk uses on it.
struct BillWindow : Fixture {
    std::unique_ptr<TestBillForm> w = shown(std::make_unique<TestBillForm>(), 1100, 520);

    explicit BillWindow(const QString &role = {}) : Fixture(DataSet::Bills, role) {}

    template <typename T>
    T *child(const char *name) const
    {
        return ::child<T>(w.get(), name);
    }
    void click(const char *button) const { ::click(w.get(), button); }
    BillGrid *grid() const { return w->dbgBill(); }
    BillLines *lines() const { return w->qryChild(); }
    void type(int row, const QString &field, const QString &text) const { typeCell(grid(), row, field, text); }
    void addLine(const QString &code, const QString &qty) const { ::addLine(grid(), lines(), code, qty); }
    QString shownNo() const { return child<QLineEdit>("edBillNo")->text(); }
};
