/*
 * Entry form for one kind of money bill, whose kind and texts are fixed at construction and whose
 * loading, numbering and saving go through PayBillStore. The controls write into the record buffer
 * m_bill as the operator edits, and showRecord writes the buffer back into the controls. While it
 * does that, m_showing makes the change handlers ignore those changes. m_state moves from None to
 * Insert through the Insert button, from Browse to Edit on the first edit, and back to Browse once
 * post stores the bill. kindRow, belowButtons, showExtra and reloadAccountsOnAccountEnter let the
 * form add rows and widgets around this layout.
 */
#include "MoneyBillForm.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Guard.h"
#include "JournalHistory.h"
#include "LookupCombo.h"
#include "MsgBox.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

// Each call builds a new store from the data module's context as it is at that moment and this
// form's kind.
PayBillStore MoneyBillForm::store() const
{
    return PayBillStore(DM().context(), m_kind);
}

MoneyBillForm::MoneyBillForm(PayBillStore::Kind kind, const MoneyBillTexts &texts, QWidget *parent)
    : TfrmPrtMDIChild(texts.formName, parent), m_kind(kind), m_texts(texts)
{
    setWindowTitle(texts.caption);
}

namespace {

// The object name matters: post finds the field that a refusal names through findChild, so it can
// focus it.
LookupCombo *lookup(QWidget *parent, const char *name)
{
    auto *c = new LookupCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

void MoneyBillForm::buildForm()
{
    edBillNo = new QLineEdit(this);
    edBillNo->setObjectName(QStringLiteral("edBillNo"));
    edBillNo->setReadOnly(true); // numbers are given, never typed
    dtpBillDate = new DatePicker(this);
    dtpBillDate->setObjectName(QStringLiteral("dtpBillDate"));
    lcStf = lookup(this, "lcStf");
    lcCus = lookup(this, "lcCus");
    edAmt = new QLineEdit(this);
    edAmt->setObjectName(QStringLiteral("edAmt"));
    // The validator is owned by the amount field. It allows standard notation with at most two
    // decimals.
    auto *v = new QDoubleValidator(edAmt);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setDecimals(2);
    edAmt->setValidator(v);
    lcPayMthd = lookup(this, "lcPayMthd");
    lcBank = lookup(this, "lcBank");
    lcAccNo = lookup(this, "lcAccNo");
    edDspt = new QLineEdit(this);
    edDspt->setObjectName(QStringLiteral("edDspt"));
    edDspt->setMaxLength(60);

    SharedLists *lists = DM().lists();
    lcStf->setList(lists->list(QStringLiteral("tblStaff1")), QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    lcCus->setList(lists->list(m_texts.partyList), QStringLiteral("ID"), QStringLiteral("NAME"), m_texts.partyColumns);
    // Payment methods are keyed by NAME, so the bill stores the method's name text, not its code.
    lcPayMthd->setList(lists->list(QStringLiteral("qryPayMthd")), QStringLiteral("NAME"), QStringLiteral("NAME"),
                       {{QStringLiteral("NAME"), QStringLiteral("付款方式")}, {QStringLiteral("ID"), QStringLiteral("代码")}});
    lcBank->setList(lists->list(QStringLiteral("tblBanks")), QStringLiteral("ID"), QStringLiteral("NAME"),
                    {{QStringLiteral("NUMCODE"), QStringLiteral("银行编码")}, {QStringLiteral("NAME"), QStringLiteral("银行名称")}});
    // The account list starts empty. reloadAccounts fills it with the accounts of the chosen bank.
    m_accounts = new QStandardItemModel(0, 2, this);
    m_accounts->setHorizontalHeaderLabels({QStringLiteral("ACCNO"), QStringLiteral("BANKNM")});
    lcAccNo->setList(m_accounts, QStringLiteral("ACCNO"), QStringLiteral("ACCNO"),
                     {{QStringLiteral("ACCNO"), QStringLiteral("账号")}, {QStringLiteral("BANKNM"), QStringLiteral("所属银行")}});

    // Two columns of label and field, so that the labels of both columns line up.
    auto *form = new QGridLayout;
    // Only the two field columns stretch. The second label column keeps at least 90 pixels.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnMinimumWidth(2, 90);
    int row = 0;
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto addRow = [&](const QString &label1, QWidget *left, const QString &label2 = {}, QWidget *right = nullptr) {
        form->addWidget(label(label1), row, 0);
        if (right) {
            form->addWidget(left, row, 1);
            form->addWidget(label(label2), row, 2);
            form->addWidget(right, row, 3);
        } else {
            // A row with no right-hand field lets its field span columns 1 to 3.
            form->addWidget(left, row, 1, 1, 3);
        }
        ++row;
    };
    // An optional widget from kindRow takes a full-width row above the bill number.
    if (QWidget *kinds = kindRow())
        form->addWidget(kinds, row++, 0, 1, 4);
    addRow(m_texts.lbBillNo, edBillNo, m_texts.lbBillDate, dtpBillDate);
    addRow(m_texts.lbStf, lcStf, m_texts.lbParty, lcCus);
    addRow(m_texts.lbAmt, edAmt, m_texts.lbPayMthd, lcPayMthd);
    addRow(m_texts.lbBank, lcBank, m_texts.lbAccNo, lcAccNo);
    addRow(m_texts.lbDspt, edDspt);

    btnInsert = new QPushButton(m_texts.btnInsert, this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnSave = new QPushButton(m_texts.btnSave, this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(m_texts.btnClose, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHistory = new QPushButton(QStringLiteral("单据历史"), this);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setToolTip(QStringLiteral("谁在什么时候对这张单据做了什么"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Turning off auto-default keeps Enter from pressing a button, because the event filter uses
    // Enter to move between fields.
    for (QPushButton *b : {btnInsert, btnSave, btnHistory, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // A widget below the buttons takes all the spare height. Without one, a stretch keeps the form
    // at the top.
    if (QWidget *below = belowButtons())
        top->addWidget(below, 1);
    else
        top->addStretch(1);
    setDesignedWidth(640);

    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // Unlike the other handlers, btnHistoryClick does not guard itself, so its call is wrapped
    // here.
    connect(btnHistory, &QPushButton::clicked, this, [this] { Guarded([this] { btnHistoryClick(); }); });

    // Controls write into the record buffer as the operator changes them.
    connect(dtpBillDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_showing)
            return;
        // The date part changes and the bill's time of day is kept, or midnight if the bill has no
        // time. For example, 14:05:30 on the 3rd becomes 14:05:30 on the 5th.
        m_bill.billDate = QDateTime(d, m_bill.billDate.isValid() ? m_bill.billDate.time() : QTime(0, 0));
        edited();
    });
    // Only the operator's choice counts: a shared list that is re-read (and so clears
    // the combo's choice for a moment) must not change the record.
    auto keyInto = [this](LookupCombo *c, QVariant PayBill::*member) {
        // The activated signal carries only the operator's picks, and m_showing also shuts out the
        // reselection that reloadAccounts makes.
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c, member](int) {
            if (m_showing)
                return;
            m_bill.*member = c->keyValue();
            edited();
        });
    };
    keyInto(lcStf, &PayBill::biller);
    keyInto(lcCus, &PayBill::partyId);
    keyInto(lcBank, &PayBill::bankId);
    connect(lcPayMthd, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_showing) {
            m_bill.payMthd = lcPayMthd->keyValue().toString().trimmed();
            edited();
        }
    });
    connect(lcAccNo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_showing) {
            m_bill.accNo = lcAccNo->keyValue().toString().trimmed();
            edited();
        }
    });
    // textEdited fires only on typing, not on setText, so no m_showing check is needed. The C
    // locale reads "." as the decimal point. Empty or unreadable text leaves the amount null.
    connect(edAmt, &QLineEdit::textEdited, this, [this](const QString &t) {
        bool ok = false;
        const double a = QLocale::c().toDouble(t.trimmed(), &ok);
        m_bill.amt = ok ? QVariant(a) : QVariant();
        edited();
    });
    connect(edDspt, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_bill.dspt = t;
        edited();
    });
    connect(lcBank, &LookupCombo::entered, this, [this] { reloadAccounts(); });
    // Whether entering the account field re-reads the accounts is left to
    // reloadAccountsOnAccountEnter. Entering the bank field always re-reads them.
    connect(lcAccNo, &LookupCombo::entered, this, [this] {
        if (reloadAccountsOnAccountEnter())
            reloadAccounts();
    });

    // Enter moves on to the next field, as on the paper form.
    for (QWidget *w : {static_cast<QWidget *>(dtpBillDate), static_cast<QWidget *>(lcStf), static_cast<QWidget *>(lcCus),
                       static_cast<QWidget *>(edAmt), static_cast<QWidget *>(lcPayMthd), static_cast<QWidget *>(lcBank),
                       static_cast<QWidget *>(lcAccNo), static_cast<QWidget *>(edDspt)})
        w->installEventFilter(this);

    setFieldsEnabled(false);
}

// On the filtered fields, Return and Enter are consumed and move focus to the next child; all
// other keys pass on.
bool MoneyBillForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfrmPrtMDIChild::eventFilter(watched, event);
}

void MoneyBillForm::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    // The payment methods are a fixed list; make sure it is there even before a refresh.
    if (auto *m = qobject_cast<QSqlQueryModel *>(DM().lists()->list(QStringLiteral("qryPayMthd"))); m && m->rowCount() == 0)
        Guarded([&] {
            m->setQuery(SharedLists::payMethodsSql(), DM().dbMain());
            lcPayMthd->reloadList();
        });
}

void MoneyBillForm::setFieldsEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(dtpBillDate), static_cast<QWidget *>(lcStf), static_cast<QWidget *>(lcCus),
                       static_cast<QWidget *>(edAmt), static_cast<QWidget *>(lcPayMthd), static_cast<QWidget *>(lcBank),
                       static_cast<QWidget *>(lcAccNo), static_cast<QWidget *>(edDspt)})
        w->setEnabled(on);
    // Insert, History and Close stay enabled whatever the state, so a new bill can always be
    // started.
    btnSave->setEnabled(on);
}

void MoneyBillForm::edited()
{
    if (m_showing)
        return;
    // Only Browse turns into Edit. Insert stays Insert, so post still inserts the bill.
    if (m_state == State::Browse)
        m_state = State::Edit;
    showExtra();
}

void MoneyBillForm::reloadAccounts()
{
    Guarded([&] {
        // The rows are replaced with the accounts of the bank that the buffer holds. The buffer's
        // account number is then selected again under m_showing, so the choice survives without
        // counting as an edit.
        const QList<BankAccount> list = store().accountsAtBank(m_bill.bankId);
        m_accounts->removeRows(0, m_accounts->rowCount());
        for (const BankAccount &a : list)
            m_accounts->appendRow({new QStandardItem(a.accNo), new QStandardItem(a.bankName)});
        m_showing = true;
        lcAccNo->reloadList();
        lcAccNo->setKeyValue(m_bill.accNo);
        m_showing = false;
    });
}

void MoneyBillForm::showRecord()
{
    m_showing = true;
    // With no record, the controls are blanked, the date shows today and every field is disabled.
    const bool has = m_state != State::None;
    edBillNo->setText(has ? m_bill.billNo : QString());
    dtpBillDate->setDate(has && m_bill.billDate.isValid() ? m_bill.billDate.date() : QDate::currentDate());
    lcStf->setKeyValue(has ? m_bill.biller : QVariant());
    lcCus->setKeyValue(has ? m_bill.partyId : QVariant());
    // A null amount stays blank; any other amount is shown with two decimals, so 12.5 shows as
    // 12.50.
    edAmt->setText(has && !m_bill.amt.isNull() && m_bill.amt.isValid() ? QString::number(m_bill.amt.toDouble(), 'f', 2) : QString());
    lcPayMthd->setKeyValue(has ? QVariant(m_bill.payMthd) : QVariant());
    lcBank->setKeyValue(has ? m_bill.bankId : QVariant());
    lcAccNo->setKeyValue(has ? QVariant(m_bill.accNo) : QVariant());
    edDspt->setText(has ? m_bill.dspt : QString());
    setFieldsEnabled(has);
    showExtra();
    m_showing = false;
}

void MoneyBillForm::OpenBill(const QString &billNo)
{
    m_bill = PayBill{};
    m_state = State::None;
    // A blank number, a number that loads nothing or a load that throws all leave the form in
    // None.
    if (!billNo.trimmed().isEmpty()) {
        Guarded([&] {
            if (const auto b = store().load(billNo)) {
                m_bill = *b;
                m_state = State::Browse;
            }
        });
    }
    showRecord();
    // The record's own account is among the choices from the start.
    if (m_state != State::None)
        reloadAccounts();
}

bool MoneyBillForm::post()
{
    bool refused = false;
    auto refuse = [&](const Outcome &out) {
        // out.show() returning false counts as a refusal; the field named by out.focus, if there
        // is one, then gets the focus.
        refused = !out.show();
        if (QWidget *w = refused && !out.focus.isEmpty() ? findChild<QWidget *>(out.focus) : nullptr)
            w->setFocus();
        return refused;
    };
    const bool ran = Guarded([&] {
        if (m_state == State::Insert) {
            // The proposed number is kept, because the store may give the bill another number when
            // it is inserted, and the operator is then told both numbers.
            const QString proposed = m_bill.billNo;
            const Outcome out = store().insert(m_bill);
            if (refuse(out))
                return;
            m_bill.billNo = out.billNo;
            m_state = State::Browse;
            showRecord();
            if (m_bill.billNo != proposed)
                MsgBox(mbInformation, m_texts.renumbered.arg(proposed, m_bill.billNo));
        } else if (m_state == State::Edit) {
            if (refuse(store().update(m_bill)))
                return;
            m_state = State::Browse;
            showRecord();
        }
    });
    // The result is true only when nothing threw and nothing was refused. In Browse or None it is
    // true without a call to the store.
    return ran && !refused;
}

void MoneyBillForm::btnInsertClick()
{
    // A record still being entered is saved first, with its checks.
    if ((m_state == State::Insert || m_state == State::Edit) && !post())
        return;
    Guarded([&] {
        PayBill b;
        b.billNo = store().nextNumber();
        const QDateTime now = QDateTime::currentDateTime();
        // Milliseconds are dropped, so 10:15:30.482 becomes 10:15:30.000.
        b.billDate = now.addMSecs(-now.time().msec());
        // A new bill starts with the logged-in operator as biller and bill kind 0.
        b.biller = DM().Operator.StfID;
        b.billKd = 0;
        m_bill = b;
        m_state = State::Insert;
        showRecord();
        lcCus->setFocus();
    });
}

void MoneyBillForm::btnSaveClick()
{
    if (m_state == State::None)
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("单据核对无误吗？")) != mrOk)
        return;
    // A browsed record needs no save; either way, once the record is stored, focus goes to Insert
    // for the next bill.
    if (m_state == State::Browse || post())
        btnInsert->setFocus();
}

void MoneyBillForm::btnHistoryClick()
{
    // A bill being entered has no history yet: its number is only proposed.
    const bool stored = m_state == State::Browse || m_state == State::Edit;
    // An unsaved bill passes an empty number, because its number is only proposed.
    JournalHistory::showFor(DM().dbMain(), store().table(), stored ? m_bill.billNo : QString(), this);
}

void MoneyBillForm::btnCloseClick()
{
    if (m_state == State::Insert || m_state == State::Edit) {
        if (MsgBox(mbOkCancel, QStringLiteral("取消当前的输入吗？")) != mrOk)
            return;
        // Cancelling a new bill leaves no record. Cancelling an edit returns to Browse without
        // showing the record again.
        m_state = m_state == State::Insert ? State::None : State::Browse;
    }
    // Inside the work area the frame is what closes; it takes the window with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}
