#pragma once

#include "BandReport.h"
#include "Rows.h"
#include "SellBillRules.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// What the printed sales and order bills share: the bill's header and lines read from
// the database that holds the bill, names looked up where the window looks them up,
// and the band layout around them.
struct PrintedBill {
    QString billNo;
    QDateTime billDate;
    QString customer;
    QString store;
    QString biller;
    QString cashier;
    QString dspt;
    QString dspt2;
    QDateTime expecDate;
    double deposit = 0;
    double discount = 1;
    SellBillRules::Totals totals;
    // Line fields: SNO, INVNO, INVNAME, SPEC, UNIT, PRODCLSNM, COLORNO, SIZENO, SHOWUNIT,
    // SHOWQTY, SHOWPRICE, QTY, PRICE, AMT, DSPT.
    RowList lines;
};

namespace SellBillPrint {

// Reads bill billNo of "BILLSELL" or "BILLORDER" from bills, with names from names.
// Throws DbError; an unknown bill gives an empty bill number.
std::unique_ptr<PrintedBill> read(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &stem,
                                  const QString &billNo);

BandColumn column(const QString &field, const QString &heading, double widthMm,
                  Qt::Alignment align = Qt::AlignLeft);
// A number printed with up to the given decimals, trailing zeros dropped ("0.##").
QString trimmed(double value, int decimals);
QString money(double value);  // "0.00"

BandLine line(const QString &text, Qt::Alignment align = Qt::AlignLeft, int row = -1, int size = 9,
              bool bold = false);

// Paper of the bill forms: the given width by 94 mm, narrow margins, no page footer.
void setupPaper(BandReport &r, double widthMm);

} // namespace SellBillPrint

// A printed bill: the data it was read from and its layout.
class PrintedBillForm
{
public:
    virtual ~PrintedBillForm() = default;
    const BandReport &report() const { return m_report; }
    const PrintedBill &bill() const { return *m_bill; }
    bool savePdf(const QString &path, QString *error) const { return m_report.savePdf(path, error); }
    void preview(QWidget *parent) const { m_report.preview(parent); }

protected:
    PrintedBillForm() = default;
    PrintedBillForm(const PrintedBillForm &) = delete;
    PrintedBillForm &operator=(const PrintedBillForm &) = delete;
    std::unique_ptr<PrintedBill> m_bill;
    BandReport m_report;
};
