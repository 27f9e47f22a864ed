#pragma once

#include "StatementModel.h"
#include "frmPrtMDIChild.h"

#include <functional>

class QLabel;
class QPushButton;
class QSqlQueryModel;
class DatePicker;
class FooterGrid;
class LookupCombo;

// What makes a statement window the customer's or the supplier's.
struct MoneyQueryTexts {
    QString formName, caption, title;
    QString partyName, lbParty, noParty;
    QString btnQuery, btnPrint, btnOpen;
    QString partyTable;                      // CUSTOMER / SUPPLIER
    QString inField, outField, balField;     // the money columns
    QString acntDateField, acntStfNameField; // entry into the accounts
    QString inTitle, outTitle, balTitle;
    QString subTitleParty;                   // "　　客户：" / "　　供应商："
};

// A statement window: a party and a date range, the statement with its running
// balance and footer sums, opening the bill of a row, printing through the viewer.
class MoneyQueryForm : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    void btnQueryClick();
    void btnPrintClick();
    void btnOpenClick();

    StatementModel *statementModel() const { return m_model; }

protected:
    MoneyQueryForm(const MoneyQueryTexts &texts, QWidget *parent);

    virtual Statement compute(int partyId, const QDate &from, const QDate &to) const = 0;
    // Opens the bill of a statement row by its kind text and number.
    virtual void openRow(const QString &kind, const QString &billNo) = 0;

    void showEvent(QShowEvent *event) override;

    MoneyQueryTexts m_texts;
    DatePicker *dtpFrom = nullptr;
    DatePicker *dtpTo = nullptr;
    LookupCombo *lcParty = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnOpen = nullptr;
    QLabel *lbQryTitle = nullptr;
    FooterGrid *dbgBill = nullptr;
    StatementModel *m_model = nullptr;
    QSqlQueryModel *m_parties = nullptr;

private:
    bool m_shown = false;
};
