#pragma once

#include "BillLines.h"
#include "LotStock.h"
#include "QueryConditions.h"
#include "frmPrtMDIChild.h"

class ColumnFit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class BillGrid;
class BillQryModel;
class DatePicker;
class LookupCombo;

// "销售单出库确认": the warehouse lists saved sales bills, corrects colour, size and
// shown quantity of their lines, confirms that the goods have left and undoes that.
class TfrmSellCfm : public TfrmPrtMDIChild, private BillLineEvents
{
    Q_OBJECT
public:
    explicit TfrmSellCfm(QWidget *parent = nullptr);

    void btnQueryClick();
    void btnCfmClick();
    void btnUnCfmClick();

    // The sales bill under the cursor; empty when the list is empty.
    QString currentBillNo() const;
    int currentState() const;
    bool selectBill(const QString &billNo);
    BillQryModel *billList() const { return m_bills; }
    BillLines *lines() const { return m_lines; }
    QTableView *dbgBill() const { return m_billGrid; }

    // The list's statement with the conditions that apply.
    QueryStatement listStatement() const;

protected:
    void refreshFromStore() override;
    void showEvent(QShowEvent *event) override;

private:
    // Lines of the current bill: only colour, size and shown quantity are corrected here.
    bool lineBeforeInsert() override { return false; }
    void lineNewRecord(int) override {}
    bool lineBeforePost(int) override { return true; }
    void lineAfterPost(int row) override;
    bool lineBeforeDelete(int) override { return false; }
    void lineCalcFields(int row) override;
    void lineFieldChanged(int, const QString &) override {}
    QString lineCheckValue(int row, const QString &field, QVariant &value) override;
    // A correction goes to the outbound store, which recomputes the boxes and the amount.
    Outcome lineStore(LineChange change, int sno, const QVariantMap &values) override;

    // The row of a bill, reading further pages only as far as it; -1 when not listed.
    int selectedRow(const QString &billNo);
    void loadLines();
    void postLines();
    // Lines of the current saved sale that would take their lot below zero on hand.
    QList<LotStock::ShortLine> shortLots() const;
    void showShortLots();

    QCheckBox *chkFrom;
    DatePicker *dtpFrom;
    QLabel *Label1;
    DatePicker *dtpTo;
    QCheckBox *chkBillNo;
    QLineEdit *edBillNo;
    QCheckBox *chkDep;
    LookupCombo *lcDep;
    QCheckBox *chkStore;
    LookupCombo *lcStore;
    QRadioButton *rbUndo;
    QRadioButton *rbDone;
    QPushButton *btnQuery;
    QLabel *lbCnt;
    QTableView *m_billGrid;
    BillGrid *wwDBGrid1;
    QPushButton *btnCfm;
    QPushButton *btnUnCfm;

    QueryConditions m_conditions;
    BillQryModel *m_bills;
    BillLines *m_lines;
    ColumnFit *m_fit;
    bool m_started = false;
};

// Opens the confirmation window (one per main window).
TfrmSellCfm *ShowSellCfm();
