#pragma once

#include "frmPrtDialog.h"

class QPushButton;
class DatePicker;

// "月结": closes the bills dated before the picked day. Shown beside the main window;
// it stays open after a close so that the operator sees the result.
class TfrmMonEnd : public TfrmPrtDialog
{
    Q_OBJECT
public:
    explicit TfrmMonEnd(QWidget *parent = nullptr);

    // Shows the dialog, or brings the one already open to the front.
    static TfrmMonEnd *ShowMonEnd(QWidget *parent = nullptr);

    void btnOKClick();

    DatePicker *dtpMonDate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// "取消月结": removes the stamps of the latest close after the operator agreed, and
// re-reads LastCloseDate.
void CancelMonthEnd();
