#pragma once

#include "frmPrtMDIChild.h"

#include <QDate>
#include <QVariant>

class DatePicker;
class FooterGrid;
class GradingLines;
class LookupCombo;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;

// The grading of one day's intake of one product: the day's intake counts per work team
// above, the boxes the keeper counted by colour, size and position below. Each grading
// line is written when it is posted; the day may be graded until 15 days have passed.
class TfrmBillProdCls : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBillProdCls(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillProdCls";
    static TfrmBillProdCls *open();

    // Shows the day and product chosen now; false when the line being typed was refused
    // (the previous choice then stays).
    bool Refresh();
    // Ins and Ctrl+Del of the lower grid.
    bool newLine();
    void deleteLine();
    // Posts the line being typed (Enter at the last cell, "完  成").
    bool postLine();

    bool isEditable() const { return m_editable; }
    QDate shownDay() const { return m_day; }
    GradingLines *qryProdCls() const { return m_lines; }
    bool isEditingDocument() const override;

    DatePicker *dtpBillDate;
    LookupCombo *lcInv1;
    QLabel *lbIntake;
    FooterGrid *dbgBill;
    QLabel *lbProdCls;
    FooterGrid *dbgProdCls;
    QLabel *lbHint;
    QLineEdit *edBiller;
    QPushButton *btnOK;
    QPushButton *btnOK1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refreshFromStore() override;

private:
    void showFooters();
    void goToLine(int sno);

    QSqlQueryModel *qryBill;
    QSqlQueryModel *qryInv;
    QSqlQueryModel *qryStorePos;
    GradingLines *m_lines;
    QDate m_day;
    QVariant m_invId;
    bool m_editable = false;
    bool m_shownOnce = false;
};
