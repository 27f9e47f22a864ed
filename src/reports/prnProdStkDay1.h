#pragma once

#include "ReportLayout.h"

// "产品库存日报表": per product name and product code the stock per colour and size,
// opening and closing per grade, with the orders of the last days beside each code.
class TprnProdStkDay1 : public ReportLayout
{
public:
    TprnProdStkDay1(const ReportRows &rows, const QString &title, const ReportTexts &texts);

protected:
    // The grade columns under each heading, in turn: the day report shows the opening
    // and the closing, the month report also what came in and went out.
    struct Block {
        QString heading;
        const char *fields[4];
    };
    TprnProdStkDay1(const ReportRows &rows, const QString &title, const ReportTexts &texts, const QList<Block> &blocks,
                    double widthMm);
};
