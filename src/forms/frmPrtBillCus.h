#pragma once

#include "BillGrid.h"
#include "frmPrtBillInp.h"

class QStandardItemModel;

// Bills addressed to a customer (sales, orders, stock adjustments): the customer and
// the salesman in the header; product lines with grade, colour and size numbers, the
// grade's list price, the customer's recent prices, weights and box/piece totals.
class TfrmPrtBillCus : public TfrmPrtBillInp
{
    Q_OBJECT
public:
    TfrmPrtBillCus(const QString &formName, const QString &tableStem, QWidget *parent = nullptr);

    // Recomputed by every sum; read when saving and printing.
    struct Totals {
        double Amount = 0;             // whole yuan; a derived window may discount it
        double AmountUndiscounted = 0;
        double Weight = 0;
        double Qty = 0;
        double BoxQty = 0;             // SHOWQTY of lines shown in boxes ("箱")
        double OddQty = 0;             // SHOWQTY of the other lines
        double PackAmount = 0;
    };
    Totals BillTotals;

    void btnSumClick() override;

    // The stock query F3 opens for a product; set once by the program (and by tests).
    using StockQueryOpener = std::function<void(int prodId)>;
    static void setStockQueryOpener(StockQueryOpener opener);

    // Whole-yuan rounding of a bill total (never of a line).
    static double roundTotal(double amount);

protected:
    void FormCreate() override;
    void qryChildNewRecord(int row) override;
    QString lineFocusField(const QString &column) const override;
    void qryChildCalcFields(int row) override;
    void qryChildFieldChange(int row, const QString &field) override;

    // The grade's list price for the line's product (grades 10, 20, 30; others keep it).
    virtual void qryChildPRODCLSChange(int row);
    // Focus enters the price / colour / size drop-down: reload its choices.
    virtual void lcPriceEnter(int row);
    virtual void lcColorNoEnter(int row);
    virtual void dbgBillKeyDown(QKeyEvent *event);
    // May colour and size numbers be typed outside their lists? Not in the base.
    virtual bool colorSizeTyped() const { return false; }

    // The editor of a grid field (the product, grade, price, colour and size drop-downs).
    virtual BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row);

    QAbstractItemModel *productList() const;
    QVariant productField(const QVariant &prodId, const QString &field) const;

    QLabel *lbSeller;
    LookupCombo *lcSeller;

    // Choices behind the price, colour and size drop-downs.
    QStandardItemModel *qryPrice;
    QStandardItemModel *qryColorNo;
    QStandardItemModel *qrySizeNo;

private:
    static StockQueryOpener s_stockOpener;
};
