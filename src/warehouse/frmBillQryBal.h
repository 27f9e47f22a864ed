#pragma once

#include "frmPrtMDIChild.h"

class BillQryModel;
class DatePicker;
class FooterGrid;
class QPushButton;

// "盘点单查询": the stocktaking bills of a period, newest first, confirmed ones in blue;
// a double click (or Enter) opens the bill in the stocktaking window.
class TfrmBillQryBal : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBillQryBal(QWidget *parent = nullptr);

    // The open window, or a new one.
    static TfrmBillQryBal *open();

    void btnQryClick();
    // Opens the bill of the current row.
    void openCurrent();
    BillQryModel *result() const { return qryResult; }

protected:
    // Every time the window comes to the front the list is read again.
    void refreshFromStore() override { btnQryClick(); }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DatePicker *dtpFrom;
    DatePicker *dtpTo;
    QPushButton *btnQry;
    QPushButton *SpeedButton1;
    FooterGrid *dbgResult;
    BillQryModel *qryResult;
    bool m_shownOnce = false;
};
