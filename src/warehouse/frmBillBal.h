#pragma once

#include "BillLines.h"
#include "frmPrtMDIChild.h"

#include <QHash>
#include <memory>

class BillGrid;
class DatePicker;
class LookupCombo;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RowList;
class StocktakeStore;

// "盘点单": creates a stocktaking of one store, shows its book and counted quantities,
// takes the counts and prices typed into the grid (written as the row is left), confirms
// it into a gain/loss bill, withdraws the confirmation, deletes and prints it. Every
// change goes through the stocktaking store; a refusal is shown and the bill read again,
// so the window shows the bill as it is stored now.
class TfrmBillBal : public TfrmPrtMDIChild, private BillLineEvents
{
    Q_OBJECT
public:
    explicit TfrmBillBal(QWidget *parent = nullptr);
    ~TfrmBillBal() override;

    // Opens that bill ("0" or empty: none).
    void OpenBill(const QString &billNo);
    QString billNo() const { return m_billNo; }
    int billState() const { return m_state; }

    void btnNewClick();
    void btnOKClick();
    void btnCancelClick();
    void btnCfmClick();
    void btnUnCfmClick();
    void btnDelClick();
    void btnPrintClick();

    BillGrid *grid() const { return dbgBillBalC; }
    BillLines *lines() const { return m_lines; }

protected:
    void refreshFromStore() override;
    // The creation panel by keyboard: Enter moves from the day to the store and from the
    // store to "确   认"; Esc gives the panel up.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // BillLineEvents
    bool lineBeforeInsert() override { return false; }
    void lineNewRecord(int) override {}
    bool lineBeforePost(int) override { return true; }
    void lineAfterPost(int row) override;
    bool lineBeforeDelete(int row) override;
    void lineCalcFields(int row) override;
    void lineFieldChanged(int, const QString &) override {}
    QString lineCheckValue(int row, const QString &field, QVariant &value) override;
    Outcome lineStore(LineChange change, int sno, const QVariantMap &values) override;

    void buildWindow();
    StocktakeStore store() const;
    // Shows a refusal and reads the bill again.
    bool shown(const Outcome &out);
    void showHeader();
    void computeFooters();
    bool postTypedLine();

    QLabel *lbFormTitle;
    QLineEdit *edBillNo;
    QDateTimeEdit *dtpBillDate;
    QLineEdit *edBiller;
    LookupCombo *lcStore;
    QWidget *pnlBaldate;
    DatePicker *dtpBalDate;
    LookupCombo *lkcbStore;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    BillGrid *dbgBillBalC;
    QLineEdit *edtCfmer;
    QLineEdit *edDspt;
    QDateTimeEdit *dtpCfmDate;
    QPushButton *btnNew;
    QPushButton *btnCfm;
    QPushButton *btnUnCfm;
    QPushButton *btnDel;
    QPushButton *btnPrint;
    QPushButton *btnClose;
    QList<QWidget *> m_headerTexts;

    BillLines *m_lines;
    QString m_billNo;
    int m_state = 0;
    std::unique_ptr<RowList> m_printRows;
};

// Shows the stocktaking window (one per main window) with that bill; "0" shows none.
TfrmBillBal *ShowStocktakingBill(const QString &billNo);
