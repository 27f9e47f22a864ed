#pragma once

#include "PayBillStore.h"
#include "frmPrtMDIChild.h"

#include <QPair>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class DatePicker;
class LookupCombo;

// The texts and choices that make a money bill window a receipt or a payment window.
struct MoneyBillTexts {
    QString formName, caption;
    QString lbBillNo, lbBillDate, lbStf, lbParty, lbAmt, lbPayMthd, lbBank, lbAccNo, lbDspt;
    QString btnInsert, btnSave, btnClose;
    QString partyList;                                 // shared list of the parties
    QList<QPair<QString, QString>> partyColumns;       // drop-down columns and titles
    QString renumbered;                                // "%1 %2": old and new number
};

// The entry window of one money bill (receipt or payment), bound to one record: new,
// save and cancel, the bank and account drop-downs. The record is kept in a buffer that
// the fields edit; nothing reaches the database before "save".
class MoneyBillForm : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    enum class State { None, Browse, Insert, Edit };

    // Loads the bill of that number; an empty or unknown number leaves no record.
    void OpenBill(const QString &billNo);

    State state() const { return m_state; }
    bool isEditingDocument() const override { return m_state == State::Insert || m_state == State::Edit; }
    const PayBill &record() const { return m_bill; }

    void btnInsertClick();
    void btnSaveClick();
    void btnCloseClick();
    // The stored bill's own history from the journal.
    void btnHistoryClick();

protected:
    MoneyBillForm(PayBillStore::Kind kind, const MoneyBillTexts &texts, QWidget *parent);

    // Builds the controls; derived windows add theirs (kind group, grid) around them.
    void buildForm();
    // Rows above and below the standard fields, filled by derived windows.
    virtual QWidget *kindRow() { return nullptr; }
    virtual QWidget *belowButtons() { return nullptr; }
    // Whether entering the account drop-down reloads its list (receipts) or only the
    // bank drop-down does (payments).
    virtual bool reloadAccountsOnAccountEnter() const = 0;
    // Shows the buffer in the derived window's own controls.
    virtual void showExtra() {}

    // A field of the record changed through a control.
    void edited();
    void reloadAccounts();
    void showRecord();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The store of this window's kind, on the login as it is now.
    PayBillStore store() const;
    PayBillStore::Kind m_kind;
    MoneyBillTexts m_texts;
    PayBill m_bill;
    State m_state = State::None;
    bool m_showing = false;

    QLineEdit *edBillNo = nullptr;
    DatePicker *dtpBillDate = nullptr;
    LookupCombo *lcStf = nullptr;
    LookupCombo *lcCus = nullptr;
    QLineEdit *edAmt = nullptr;
    LookupCombo *lcPayMthd = nullptr;
    LookupCombo *lcBank = nullptr;
    LookupCombo *lcAccNo = nullptr;
    QLineEdit *edDspt = nullptr;
    QPushButton *btnInsert = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnHistory = nullptr;
    QStandardItemModel *m_accounts = nullptr;

private:
    bool post();
    void setFieldsEnabled(bool on);
};
