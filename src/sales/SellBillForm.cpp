/*
 * A sales bill window built on TfrmPrtBillCus. It binds to the local or server database according
 * to where a bill is, and it asks a CustomerBillStore before modifying or deleting. It delegates
 * lot colour and size handling to SellBillLots and limits the shown unit to a fixed list. New
 * bills are always edited in the local file. An upload notice switches a browsed local bill to its
 * server copy.
 */
#include "SellBillForm.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "SellBillLots.h"
#include "UploadNotices.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace SellBillRules;

SellBillForm::SellBillForm(const QString &formName, const QString &tableStem, CustomerBillStore &store,
                                   BillKind kind, QWidget *parent)
    : TfrmPrtBillCus(formName, tableStem, parent), m_billStore(store), m_kind(kind), m_units(new QStandardItemModel(this)),
      m_lots(new SellBillLots(qryChild(), dbgBill(), [this] { return lotStore(); }, this))
{
    // One-column model named NAME, which the unit editor in lineEditor lists.
    for (const QString &u : units())
        m_units->appendRow(new QStandardItem(u));
    m_units->setHorizontalHeaderLabels({QStringLiteral("NAME")});
    // A local bill this window shows went up to the server: show it there, under its
    // server number, rather than a bill that no longer exists.
    connect(&UploadNotices::instance(), &UploadNotices::billUploaded, this,
            [this, tableStem](const QString &kind, const QString &localNo, const QString &serverNo) {
                // The switch happens only while browsing a local bill whose number matches, and
                // only when a server number was given.
                if (kind.compare(tableStem, Qt::CaseInsensitive) == 0 && Browsing && boundToLocal()
                    && billNo() == localNo && !serverNo.isEmpty())
                    browseStored(BillPlace::Server, serverNo);
            });
}

bool SellBillForm::showRefusal(const Outcome &out)
{
    // Returns true when the outcome refused the action, after showing it and focusing the named
    // widget if one exists.
    if (out.ok)
        return false;
    out.show();
    if (QWidget *w = out.focus.isEmpty() ? nullptr : findChild<QWidget *>(out.focus))
        w->setFocus();
    return true;
}

QVariant SellBillForm::lotStore() const
{
    const auto *store = findChild<LookupCombo *>(QStringLiteral("lcStore"));
    // Without an lcStore widget the lot store falls back to 1.
    return store ? store->keyValue() : QVariant(1);
}

bool SellBillForm::confirmLots()
{
    return m_lots->confirmSave();
}

void SellBillForm::qryChildAfterPost(int row)
{
    TfrmPrtBillCus::qryChildAfterPost(row);
    // Lot marks are refreshed after the base class has posted the line.
    m_lots->refreshMarks();
}

void SellBillForm::showNumber(bool shown)
{
    edBillNo->setVisible(shown);
    lbBillNo->setVisible(shown);
}

void SellBillForm::editStoredBill(const QString &no)
{
    // Order matters: the datasets reopen outside browse state, then the header goes into edit,
    // then lots are reset for editing and the totals recomputed.
    SetBrowseState(false);
    reopenDatasets(no);
    qryParent()->edit();
    enableHeaderEdits(true);
    m_lots->reset(true);
    btnSumClick();
}

void SellBillForm::browseStored(BillPlace where, const QString &no)
{
    // Pending edits are cancelled before the database is rebound, so nothing is posted to the
    // wrong store.
    if (qryParent()->isEditing())
        qryParent()->cancel();
    qryChild()->cancel();
    Browsing = true;
    bindDatabase(m_billStore.db(where));
    showNumber(true);
    SetBrowseState(true);
    enableHeaderEdits(false);
    OpenBill(no);
    m_lots->reset(false);
}

void SellBillForm::showBill(const QString &no)
{
    ensureCreated();
    // The database is rebound only when browsing with a non-blank number; otherwise the current
    // binding is kept.
    if (Browsing && !no.trimmed().isEmpty()) {
        bindDatabase(DM().LocalMode ? DM().dbLocal() : DM().dbMain());
        showNumber(true);
    }
    OpenBill(no);
}

void SellBillForm::btnInsertClick()
{
    // New bills go to the local file in both modes; the local number is never shown.
    bindDatabase(DM().dbLocal());
    showNumber(false);
    editStoredBill(m_billStore.newBill());
    lcDep->setFocus();
}

void SellBillForm::btnModifyClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    // The store may refuse, for example naming a field to focus; nothing is edited then.
    if (showRefusal(m_billStore.modify(place(), no)))
        return;
    editStoredBill(no);
}

void SellBillForm::btnDeleteClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    if (showRefusal(m_billStore.checkDelete(place(), no)))
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("删除当前单据吗?")) != mrOk)
        return;
    // Child edits are dropped before removal; after it the form browses the same place with no
    // number.
    qryChild()->cancel();
    if (showRefusal(m_billStore.remove(place(), no)))
        return;
    browseStored(place(), QString());
}

void SellBillForm::btnPriorClick()
{
    // The number may have been hidden by btnInsertClick, so navigation shows it again.
    showNumber(true);
    TfrmPrtBillCus::btnPriorClick();
}

void SellBillForm::btnNextClick()
{
    showNumber(true);
    TfrmPrtBillCus::btnNextClick();
}

BillGrid::Editor SellBillForm::lineEditor(QWidget *parent, const QString &field, int row)
{
    const QString f = field.toUpper();
    if (f == QLatin1String("SHOWUNIT")) {
        // Only the four units.
        auto *combo = new LookupCombo(parent);
        combo->setObjectName(QStringLiteral("cbUnit"));
        combo->setList(m_units, QStringLiteral("NAME"), QStringLiteral("NAME"), {{QStringLiteral("NAME"), QStringLiteral("单位")}});
        return {combo, QStringLiteral("SHOWUNIT")};
    }
    // Colour and size editors come from the lot helper only while it is enabled; otherwise they
    // fall through to the base editors.
    if ((f == QLatin1String("COLORNO") || f == QLatin1String("SIZENO")) && m_lots->enabled())
        return {m_lots->editor(parent, f, row, colorSizeTyped()), f};
    BillGrid::Editor e = TfrmPrtBillCus::lineEditor(parent, field, row);
    // A grade may be typed as its code as well as chosen.
    if (auto *combo = qobject_cast<LookupCombo *>(e.widget); combo && f == QLatin1String("PRODCLSNM"))
        combo->setAcceptsTypedValues(true);
    return e;
}

void SellBillForm::qryChildNewRecord(int row)
{
    TfrmPrtBillCus::qryChildNewRecord(row);
    // Each new line starts in boxes.
    qryChild()->setValue(row, QStringLiteral("SHOWUNIT"), QStringLiteral("箱"));
}

void SellBillForm::shownPriceFollows(int row)
{
    BillLines *l = qryChild();
    const QVariant price = l->value(row, QStringLiteral("PRICE"));
    // Without a price there is nothing to convert, so the shown price stays as it is.
    if (price.isNull() || !price.isValid())
        return;
    const double p2b = productField(l->value(row, QStringLiteral("INVID")), QStringLiteral("PIECE2BOX")).toDouble();
    l->setValue(row, QStringLiteral("SHOWPRICE"), shownPrice(l->value(row, QStringLiteral("SHOWUNIT")).toString(), price.toDouble(), p2b));
}

void SellBillForm::qryChildFieldChange(int row, const QString &field)
{
    BillLines *l = qryChild();
    const QString f = field.toUpper();
    if (f == QLatin1String("INVID") || f == QLatin1String("PRODCLS")) {
        TfrmPrtBillCus::qryChildFieldChange(row, field);
        // A product or grade change resets the packing fee where the field exists.
        if (l->hasField(QStringLiteral("PACKFEE")))
            l->setValue(row, QStringLiteral("PACKFEE"), 0);
        if (f == QLatin1String("INVID") && unitFromProduct()) {
            const QString unit = productField(l->value(row, QStringLiteral("INVID")), QStringLiteral("SELLUNIT")).toString().trimmed();
            // A product's sell unit is taken only if it is one of the allowed units; otherwise the
            // line keeps its unit.
            if (units().contains(unit))
                l->setValue(row, QStringLiteral("SHOWUNIT"), unit);
        }
        shownPriceFollows(row);
    } else if (f == QLatin1String("SHOWUNIT")) {
        shownPriceFollows(row);
    }
    // Every field change, handled or not, is passed on to the lot helper.
    m_lots->fieldChanged(row, f);
}

