#pragma once

#include "LotChoice.h"
#include "LotStock.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <optional>

class BillGrid;
class BillLines;
class LookupCombo;
class QStandardItemModel;
class QWidget;

// The lots of the sales and order bill lines: a line with product, grade and quantity
// but no colour and size is given the lot the sales core proposes, or offered a split
// over lots; the colour and size drop-downs list the lots best first; lines asking more
// than their lot holds are marked, and the save asks once about them. The rules are the
// core's (LotChoice, LotStock); this only shows them and asks.
class SellBillLots : public QObject
{
    Q_OBJECT
public:
    // storeId: the bill's pick-up warehouse as the header shows it now.
    SellBillLots(BillLines *lines, BillGrid *grid, std::function<QVariant()> storeId, QObject *parent = nullptr);

    // A bill was opened, created or saved: the company's switches and the stock figures
    // are read afresh when next needed; marks follow the lines.
    void reset(bool editing);
    bool enabled();

    // A stored field of a line changed (by the clerk or a drop-down).
    void fieldChanged(int row, const QString &field);
    // The colour or size drop-down of a line over its lots.
    LookupCombo *editor(QWidget *parent, const QString &field, int row, bool typed);
    void refreshMarks();
    // Before a save: true when nothing is oversold, or the clerk saves anyway.
    bool confirmSave();

private:
    const LotStock::Lots &lotsOf(int prodId, int grade);
    // The line's quantity in boxes; invalid while it cannot be told.
    std::optional<double> boxesOf(int row) const;
    // The lots less what the bill's other lines of the same product and grade take.
    QList<LotChoice::Lot> leftFor(int row, QList<LotChoice::Lot> lots) const;
    void propose(int row);
    void offerSplit(int row, double qty);
    void split(int row, const LotChoice::Proposal &p);
    QString lineName(int row) const;

    BillLines *m_lines;
    BillGrid *m_grid;
    std::function<QVariant()> m_storeId;
    std::optional<LotStock::Settings> m_settings;
    QHash<QString, LotStock::Lots> m_cache;
    QStandardItemModel *m_lotList;
    QList<LotChoice::Lot> m_listed;
    std::optional<LotChoice::Lot> m_picked;
    bool m_editing = false;
    bool m_busy = false;
};
