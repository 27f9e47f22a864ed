#pragma once

#include "BandReport.h"
#include "PrintedBill.h"

#include <QString>
#include <memory>

namespace SellBillPrint {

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
