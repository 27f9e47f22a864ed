/*
 * Keeps the colour and size of sales and order bill lines in step with the stock each lot holds in
 * the bill's pick-up warehouse. When the line being edited has a product, grade and box quantity
 * but no colour or size, propose asks LotChoice for a lot. It either writes that lot in, or, once
 * the cell editor has let go, offers to split the line over several lots. The colour and size
 * drop-downs are built from the same ranked lots, and a pick in one fills the other half through
 * m_picked. Lot figures are cached per product, grade and warehouse until reset or confirmSave
 * clears them, and oversold lines are marked only while a bill is edited and the lot switch is on.
 */
#include "SellBillLots.h"

#include "BillGrid.h"
#include "BillLines.h"
#include "DataModule.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "SellBillRules.h"
#include "StatusNote.h"

#include <QStandardItemModel>
#include <QScopeGuard>
#include <QTimer>

using namespace LotChoice;

namespace {

// Reads a line's field as a trimmed string, so a null cell gives an empty string and surrounding
// spaces never make two codes differ.
QString text(const BillLines *l, int row, const char *field)
{
    return l->value(row, QString::fromLatin1(field)).toString().trimmed();
}

// Field names are matched without regard to case, so "InvId" and "INVID" count as the same field.
bool isField(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

SellBillLots::SellBillLots(BillLines *lines, BillGrid *grid, std::function<QVariant()> storeId, QObject *parent)
    : QObject(parent), m_lines(lines), m_grid(grid), m_storeId(std::move(storeId)), m_lotList(new QStandardItemModel(this))
{
    // These column names must match the field names that editor hands to LookupCombo::setList; the
    // one model is owned here and refilled by every drop-down.
    m_lotList->setHorizontalHeaderLabels({QStringLiteral("COLORNO"), QStringLiteral("SIZENO"), QStringLiteral("SELLABLE"),
                                          QStringLiteral("FIRSTIN")});
    // Deleted lines move the others up: their marks follow.
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, [this] { refreshMarks(); });
}

// Dropping the settings and the cache makes the next enabled() or lotsOf call read the switch and
// the stock afresh. m_picked is dropped so a pick made on the previous bill cannot fill a line of
// this one.
void SellBillLots::reset(bool editing)
{
    m_editing = editing;
    m_settings.reset();
    m_cache.clear();
    m_picked.reset();
    // Runs after m_editing is set, so the marks disappear when the window goes back to browsing.
    refreshMarks();
}

bool SellBillLots::enabled()
{
    // The settings are read at most once between resets; the optional tells "not read yet" apart
    // from a read that turned lots off.
    if (!m_settings)
        m_settings = LotStock::settings(DM().context());
    return m_settings->enabled;
}

// Cached by product, grade and the warehouse the header shows now: product 15, grade 2, store 3
// gives the key "15/2/3". Changing the header warehouse therefore reads new figures instead of
// reusing those of the old one.
const LotStock::Lots &SellBillLots::lotsOf(int prodId, int grade)
{
    // A null or non-numeric warehouse becomes 0 through toInt.
    const int store = m_storeId().toInt();
    const QString key = QStringLiteral("%1/%2/%3").arg(prodId).arg(grade).arg(store);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, LotStock::read(DM().context(), prodId, grade, store));
    return *it;
}

// The lots arrive by value and the reduced copy is returned, so the cached figures are never
// lowered. With lot A at 10 boxes and another line of the same product and grade asking 4 boxes of
// A, this line sees A at 6.
QList<Lot> SellBillLots::leftFor(int row, QList<Lot> lots) const
{
    // What the bill's other lines already take of a lot is not there for this one.
    const QVariant prod = m_lines->value(row, QStringLiteral("INVID"));
    const QVariant grade = m_lines->value(row, QStringLiteral("PRODCLS"));
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        if (r == row || m_lines->value(r, QStringLiteral("INVID")) != prod || m_lines->value(r, QStringLiteral("PRODCLS")) != grade)
            continue;
        // A line whose quantity cannot yet be told in boxes takes nothing from any lot.
        const std::optional<double> qty = boxesOf(r);
        for (Lot &l : lots)
            if (qty && l.sameAs(text(m_lines, r, "COLORNO"), text(m_lines, r, "SIZENO")))
                l.sellable -= *qty;
    }
    return lots;
}

// Gives nullopt while the quantity is empty. It also gives nullopt when the unit is not a box unit
// and Piece2Box is zero or less, because the conversion would need that figure. Otherwise
// SellBillRules::toBoxes converts the quantity and its qty is returned.
std::optional<double> SellBillLots::boxesOf(int row) const
{
    const QVariant qty = m_lines->value(row, QStringLiteral("SHOWQTY"));
    if (qty.isNull() || !qty.isValid())
        return std::nullopt;
    const QString unit = text(m_lines, row, "SHOWUNIT");
    const double p2b = m_lines->value(row, QStringLiteral("Piece2Box")).toDouble();
    if (!SellBillRules::isBoxUnit(unit) && p2b <= 0)
        return std::nullopt;
    return SellBillRules::toBoxes(unit, qty.toDouble(), 0, p2b).qty;
}

void SellBillLots::fieldChanged(int row, const QString &field)
{
    // m_busy keeps the values that split writes from starting new proposals halfway through.
    if (m_busy || !enabled())
        return;
    const bool color = isField(field, "COLORNO"), size = isField(field, "SIZENO");
    // The pick is used up by the first colour or size change after it. The other half is written
    // only when the changed field holds the picked lot's value, so a different typed value does
    // not pull in the pick's other half.
    if ((color || size) && m_picked) {
        // A lot picked in one drop-down sets the other half of it too.
        const Lot lot = *m_picked;
        m_picked.reset();
        if (color && lot.colorNo == text(m_lines, row, "COLORNO"))
            m_lines->setValue(row, QStringLiteral("SIZENO"), lot.sizeNo);
        else if (size && lot.sizeNo == text(m_lines, row, "SIZENO"))
            m_lines->setValue(row, QStringLiteral("COLORNO"), lot.colorNo);
    }
    // Only changes that affect which lots fit, or how many boxes are asked for, start a proposal;
    // every change refreshes the marks.
    if (isField(field, "INVID") || isField(field, "PRODCLS") || isField(field, "SHOWQTY") || isField(field, "SHOWUNIT"))
        propose(row);
    refreshMarks();
}

void SellBillLots::propose(int row)
{
    // Acts only on the line being edited, and only while both colour and size are empty, so a lot
    // the clerk chose is never replaced.
    if (row != m_lines->editRow() || !text(m_lines, row, "COLORNO").isEmpty() || !text(m_lines, row, "SIZENO").isEmpty())
        return;
    const QVariant prod = m_lines->value(row, QStringLiteral("INVID"));
    const QVariant grade = m_lines->value(row, QStringLiteral("PRODCLS"));
    const std::optional<double> qty = boxesOf(row);
    // Without a product, a grade and a positive box quantity there is nothing to propose.
    if (prod.isNull() || grade.isNull() || !qty || *qty <= 0)
        return;
    const LotStock::Lots &lots = lotsOf(prod.toInt(), grade.toInt());
    const Proposal p = LotChoice::propose(leftFor(row, lots.lots), *qty);
    const QString source = LotStock::sourceNote(lots);
    // A Single proposal is written straight into the line, and the status bar names the lot and
    // its sellable boxes.
    if (p.kind == Proposal::Kind::Single) {
        m_lines->setValue(row, QStringLiteral("COLORNO"), p.lot.colorNo);
        m_lines->setValue(row, QStringLiteral("SIZENO"), p.lot.sizeNo);
        StatusNote::show(QStringLiteral("第 %1 行建议批次 %2（可销 %3 箱）%4")
                             .arg(m_lines->value(row, QStringLiteral("SNO")).toString(), lotName(p.lot.colorNo, p.lot.sizeNo),
                                  boxes(p.lot.sellable), source.isEmpty() ? QString() : QStringLiteral("，") + source));
        return;
    }
    // The question waits until the cell editor has let go of the line.
    const double asked = *qty;
    // A zero-delay single shot runs once control is back in the event loop; Guarded wraps the
    // call.
    QTimer::singleShot(0, this, [this, row, asked] { Guarded([&] { offerSplit(row, asked); }); });
}

void SellBillLots::offerSplit(int row, double qty)
{
    // The clerk may have moved on meanwhile: only the line as it was typed is asked about.
    if (row != m_lines->editRow() || !text(m_lines, row, "COLORNO").isEmpty() || !text(m_lines, row, "SIZENO").isEmpty()
        || boxesOf(row) != qty)
        return;
    const LotStock::Lots &lots = lotsOf(m_lines->value(row, QStringLiteral("INVID")).toInt(),
                                        m_lines->value(row, QStringLiteral("PRODCLS")).toInt());
    // Proposed again because other lines may have changed what is left in each lot meanwhile.
    const Proposal p = LotChoice::propose(leftFor(row, lots.lots), qty);
    const QString source = LotStock::sourceNote(lots);
    const QString tail = source.isEmpty() ? QString() : QStringLiteral("\n（%1）").arg(source);
    // No lots at all only gets a status note; lots that exist but cannot serve the quantity get a
    // message box.
    if (p.kind == Proposal::Kind::None && lots.lots.isEmpty()) {
        StatusNote::show(QStringLiteral("该仓库没有此产品此级别的批次，未建议批次"));
        return;
    }
    if (p.kind == Proposal::Kind::None) {
        MsgBox(mbInformation, noStockWarning(qty) + tail);
        refreshMarks();
        return;
    }
    // A proposal that has since become Single is left for the clerk.
    if (p.kind != Proposal::Kind::Split)
        return;
    // OK splits the line. Cancel keeps one line as typed and says so in the status bar. Either way
    // the marks are refreshed.
    if (MsgBox(mbOkCancel, splitWarning(p, qty) + u'\n' + splitQuestion(p) + tail) == mrOk)
        split(row, p);
    else
        StatusNote::show(QStringLiteral("第 %1 行未拆分：按所开数量保留一行").arg(m_lines->value(row, QStringLiteral("SNO")).toString()));
    refreshMarks();
}

// The first part goes into the edited line itself, which the grid posts first. Each further part
// is a new line copying the product, grade, unit, price and remark. Quantities come in boxes and
// are shown in the line's unit: 3 boxes at 12 pieces per box in a piece unit becomes 36.
void SellBillLots::split(int row, const Proposal &p)
{
    const QString unit = text(m_lines, row, "SHOWUNIT");
    const double p2b = m_lines->value(row, QStringLiteral("Piece2Box")).toDouble();
    // Parts are counted in boxes; each line keeps the unit the clerk typed.
    auto shown = [&](double boxQty) { return SellBillRules::isBoxUnit(unit) ? boxQty : boxQty * p2b; };
    const QVariantMap copied = {{QStringLiteral("INVID"), m_lines->value(row, QStringLiteral("INVID"))},
                                {QStringLiteral("PRODCLS"), m_lines->value(row, QStringLiteral("PRODCLS"))},
                                {QStringLiteral("SHOWUNIT"), m_lines->value(row, QStringLiteral("SHOWUNIT"))},
                                {QStringLiteral("SHOWPRICE"), m_lines->value(row, QStringLiteral("SHOWPRICE"))},
                                {QStringLiteral("DSPT"), m_lines->value(row, QStringLiteral("DSPT"))}};
    // The scope guard lowers m_busy on every return path, including the early ones.
    m_busy = true;
    auto done = qScopeGuard([this] { m_busy = false; });
    auto fill = [&](int r, const Part &part) {
        m_lines->setValue(r, QStringLiteral("COLORNO"), part.colorNo);
        m_lines->setValue(r, QStringLiteral("SIZENO"), part.sizeNo);
        m_lines->setValue(r, QStringLiteral("SHOWQTY"), shown(part.qty));
    };
    fill(row, p.parts.first());
    // If the edited line does not post, no further parts are added.
    if (!m_grid->postLine())
        return;
    for (int i = 1; i < p.parts.size(); ++i) {
        if (!m_lines->insertLine())
            return;
        // The inserted line is taken to be the last row.
        const int r = m_lines->rowCount() - 1;
        for (const char *f : {"INVID", "PRODCLS", "SHOWUNIT", "SHOWPRICE", "DSPT"})
            m_lines->setValue(r, QString::fromLatin1(f), copied.value(QString::fromLatin1(f)));
        fill(r, p.parts[i]);
        // A part that fails to post is cancelled, and the parts after it are dropped; lines
        // already posted stay.
        if (!m_lines->post()) {
            m_lines->cancel();
            return;
        }
    }
    StatusNote::show(QStringLiteral("已按批次拆成 %1 行").arg(p.parts.size()));
}

LookupCombo *SellBillLots::editor(QWidget *parent, const QString &field, int row, bool typed)
{
    const bool color = isField(field, "COLORNO");
    const QVariant prod = m_lines->value(row, QStringLiteral("INVID"));
    // Refilled each time a drop-down opens. It lists the lots of this line's product, grade and
    // warehouse, less what other lines take, ranked for this line's box quantity (0 while
    // unknown). Without a product the list stays empty.
    m_lotList->removeRows(0, m_lotList->rowCount());
    m_listed.clear();
    if (!prod.isNull()) {
        const LotStock::Lots &lots = lotsOf(prod.toInt(), m_lines->value(row, QStringLiteral("PRODCLS")).toInt());
        // m_listed keeps the model's row order, so an activated index maps straight to its lot.
        m_listed = ranked(leftFor(row, lots.lots), boxesOf(row).value_or(0));
        for (const Lot &l : m_listed) {
            QList<QStandardItem *> items = {new QStandardItem(l.colorNo), new QStandardItem(l.sizeNo), new QStandardItem,
                                            new QStandardItem(l.firstIn.isValid() ? l.firstIn.toString(QStringLiteral("yyyy-MM-dd"))
                                                                                  : QString())};
            items[2]->setData(boxes(l.sellable), Qt::EditRole);
            items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_lotList->appendRow(items);
        }
    }
    const QString f = color ? QStringLiteral("COLORNO") : QStringLiteral("SIZENO");
    auto *combo = new LookupCombo(parent);
    combo->setObjectName(color ? QStringLiteral("lcColorNo") : QStringLiteral("lcSizeNo"));
    // Both drop-downs show all four columns; only the field stored and shown differs.
    combo->setList(m_lotList, f, f,
                   {{QStringLiteral("COLORNO"), QStringLiteral("色号")},
                    {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
                    {QStringLiteral("SELLABLE"), QStringLiteral("可销(箱)")},
                    {QStringLiteral("FIRSTIN"), QStringLiteral("首次入库")}});
    combo->setAcceptsTypedValues(typed);
    // The chosen lot is remembered so fieldChanged can fill the other half; an index outside
    // m_listed is ignored.
    connect(combo, &QComboBox::activated, this, [this](int r) {
        if (r >= 0 && r < m_listed.size())
            m_picked = m_listed[r];
    });
    return combo;
}

QString SellBillLots::lineName(int row) const
{
    // Line number and typed product code, used to name lines in the save question.
    return QStringLiteral("第 %1 行 %2").arg(m_lines->value(row, QStringLiteral("SNO")).toString(), text(m_lines, row, "InvNo"));
}

void SellBillLots::refreshMarks()
{
    // No marks while browsing or when lots are switched off.
    if (!m_editing || !enabled()) {
        m_lines->setMarks({});
        return;
    }
    QList<LineLot> lines;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QVariant prod = m_lines->value(r, QStringLiteral("INVID"));
        const std::optional<double> qty = boxesOf(r);
        // Lines without a product or a box quantity are neither checked nor counted against any
        // lot.
        if (prod.isNull() || !qty)
            continue;
        lines.append({r, prod.toInt(), m_lines->value(r, QStringLiteral("PRODCLS")).toInt(), text(m_lines, r, "COLORNO"),
                      text(m_lines, r, "SIZENO"), *qty});
    }
    QHash<int, QString> marks;
    // LotChoice::oversold judges all counted lines together, reading lots through the cache; each
    // finding's note becomes the mark under its key.
    for (const Oversell &o : oversold(lines, [this](int prod, int grade) { return lotsOf(prod, grade).lots; }))
        marks.insert(o.key, o.note);
    m_lines->setMarks(marks);
}

bool SellBillLots::confirmSave()
{
    // The settings are read again, so a switch turned off meanwhile lets the save through without
    // asking.
    m_settings.reset();
    if (!enabled())
        return true;
    // The figures as they are now: another clerk may have sold from the same lot.
    m_cache.clear();
    refreshMarks();
    QList<Oversell> found;
    for (int r = 0; r < m_lines->rowCount(); ++r)
        if (const QString note = m_lines->mark(r); !note.isEmpty())
            found.append({r, 0, 0, note});
    if (found.isEmpty())
        return true;
    // One question covers every oversold line; only OK lets the save go on.
    return MsgBox(mbOkCancel, saveQuestion(found, [this](int r) { return lineName(r); })) == mrOk;
}
