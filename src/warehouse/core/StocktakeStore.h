#pragma once

#include "LoginContext.h"
#include "Outcome.h"
#include "StocktakeState.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The stocktaking bill (TBILLBALP / TBILLBALC): the book stock of one store at one moment
// line by line, the counted quantities and prices typed against it, and its confirmation
// into a gain/loss bill of the adjustment tables (BILLPRODOUTP / BILLPRODOUTC) that makes
// the store's stock equal the count. Every change runs in one transaction on the server;
// the guards that depend on other stocktakings of the store are read inside it, under a
// lock on the store, so two keepers can never both pass them.
class StocktakeStore
{
public:
    explicit StocktakeStore(const LoginContext &context);

    static constexpr int Open = BillStates::code(StocktakeState::Open);
    static constexpr int Confirmed = BillStates::code(StocktakeState::Confirmed);

    // The stocktaking moment of a day: 23:59:00.
    static QDateTime momentOf(const QDate &day);

    // Remarks the confirmation and the withdrawal write; the gain/loss bill's remark
    // names its stocktaking, which is how the adjustment window recognises it.
    static const QString kGainLossMark;      // "盈亏单 对应盘点单单号："
    static bool isGainLossBill(const QString &remark);
    // The stocktaking a gain/loss bill's remark names; empty for any other remark.
    static QString stocktakeOf(const QString &remark);

    // A new stocktaking of the store at the moment, with a line for every product, grade,
    // colour and size whose book quantity there is not zero: the stock the stock query
    // shows for the store, counting only the bills dated before the moment. The price is
    // the quantity-weighted average of the receipts finance has accepted (all stores).
    // Refused without a store, on or before the last month-end close, and at or before a
    // confirmed stocktaking of the store. The outcome names the new bill.
    Outcome create(const QDateTime &moment, const QVariant &storeId);

    // "实点数" (null: not counted) and "单价" of a line, while the bill is open.
    Outcome updateLine(const QString &billNo, int sno, const QVariant &actQty, const QVariant &price);
    Outcome deleteLine(const QString &billNo, int sno);

    // "确认盘点单": the gain/loss bill (state 10, dated at the moment, one line per
    // stocktaking line with book − counted boxes) and the header's confirmation. The
    // outcome's otherNo is the gain/loss bill.
    Outcome confirm(const QString &billNo);
    // "取消确认": the gain/loss bill deleted, the header open again.
    Outcome withdraw(const QString &billNo);
    // "删除盘点单": header and lines, only while open.
    Outcome remove(const QString &billNo);

    // The checks before the operator is asked; the operations check again inside.
    Outcome checkWithdraw(const QString &billNo) const;
    Outcome checkDelete(const QString &billNo) const;

    // A typed "实点数" or "单价": a number within the limits, not negative; an empty
    // count stays empty (not counted). Returns the refusal naming the column.
    static QString checkCell(QVariant &value, const QString &title, bool emptyAllowed);

    // The footers: sums of book, counted and gain quantities and their amounts.
    struct Totals {
        double comQty = 0, actQty = 0, gainQty = 0;
        double comAmt = 0, actAmt = 0, gainAmt = 0;
        int lines = 0;
    };
    Totals totals(const QString &billNo) const;

    // The statement that generates the lines, so the benchmark can hand the very same
    // text to the engine's own client (binds :BILLNO, :BILLDATE, :STOREID).
    static QString bookLinesSql();
    // The statement that writes the gain/loss lines (binds :OUTNO, :BALNO).
    static QString gainLossLinesSql();

    static const QString kLaterConfirmed;    // creation at or before a confirmed one
    static const QString kNotOpenConfirm;    // "不是编辑状态不能确认."
    static const QString kConfirmBehind;     // confirmation behind a later confirmed one
    static const QString kNotConfirmed;      // withdrawal of a bill that is not confirmed
    static const QString kWithdrawBehind;    // withdrawal behind a later confirmed one
    static const QString kNotOpenDelete;     // deletion of a confirmed bill
    static const QString kNoStore;           // creation without a store

private:
    struct Header {
        bool found = false;
        int state = 0;
        QDateTime billDate;
        QVariant storeId;
        QString prodNo;
    };
    // Read for a change: locked until the commit on PostgreSQL.
    Header readHeader(const QString &billNo, bool lock) const;
    // Holds the store while a guard about its other stocktakings is read and acted on.
    bool lockStore(const QVariant &storeId) const;
    int confirmedFrom(const QVariant &storeId, const QDateTime &moment, bool inclusive) const;
    QString goneOrState(const QString &billNo, const Header &h, const QString &text) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
};
