#pragma once

#include "MsgBox.h"

#include <QList>
#include <QString>

// Where a bill lives: the workstation's local file (every new customer bill, and every
// one entered in local mode until its upload) or the server.
enum class BillPlace { Local, Server };

// What every store operation answers: done (perhaps with a notice to show), or refused
// with a text for the operator, the message kind it is shown with and the control or
// grid column to put the focus on; and what changed. A database failure is not an
// outcome: the store throws DbError after everything was rolled back.
struct Outcome {
    bool ok = true;
    QString refusal;
    int kind = mbError;        // MsgBox kind of the refusal
    QString focus;             // objectName of the control, or the grid field, to fix
    QString notice;            // shown although the operation went through

    // What changed.
    bool changed = true;       // false when the operation left the document as it was
    QString billNo;            // the document's number afterwards (empty: it is gone)
    BillPlace place = BillPlace::Server;
    QString otherNo;           // a second document written with it (void copy, outbound bill)
    int line = 0;              // the line written (its SNO), for line operations
    int rows = 0;              // rows written, where an operation counts them (month-end)
    QList<int> tableRows;      // the same, table by table in the order the operation walks them

    static Outcome done(const QString &billNo = {}, BillPlace place = BillPlace::Server)
    {
        Outcome o;
        o.billNo = billNo;
        o.place = place;
        return o;
    }
    static Outcome unchanged(const QString &billNo = {}, BillPlace place = BillPlace::Server)
    {
        Outcome o = done(billNo, place);
        o.changed = false;
        return o;
    }
    static Outcome refused(const QString &text, const QString &focus = {}, int kind = mbError)
    {
        Outcome o;
        o.ok = false;
        o.changed = false;
        o.refusal = text;
        o.focus = focus;
        o.kind = kind;
        return o;
    }
    Outcome &withNotice(const QString &text)
    {
        notice = text;
        return *this;
    }

    // Shows the refusal, or the notice of a done operation, through MsgBox; returns ok.
    bool show() const
    {
        if (!ok)
            MsgBox(kind, refusal);
        else if (!notice.isEmpty())
            MsgBox(mbInformation, notice);
        return ok;
    }
};
