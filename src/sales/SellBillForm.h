#pragma once

#include "CustomerBillStore.h"
#include "frmPrtBillCus.h"

class QStandardItemModel;
class SellBillLots;

// What the sales and order windows share beyond the customer-bill framework: lines
// entered in a unit of the clerk's choice and converted to boxes when posted, the unit
// drop-down, bills kept in the local file until saved, and the store that changes them.
// The inherited lcDep is the bill's customer here (CUSID).
class SellBillForm : public TfrmPrtBillCus
{
    Q_OBJECT
public:
    SellBillForm(const QString &formName, const QString &tableStem, CustomerBillStore &store,
                     SellBillRules::BillKind kind, QWidget *parent = nullptr);

    BillPlace place() const { return boundToLocal() ? BillPlace::Local : BillPlace::Server; }

    // Opens a bill of the bound database, or of the server (local file in local mode)
    // when called with a number from elsewhere.
    void showBill(const QString &billNo);

    void btnInsertClick() override;
    void btnModifyClick() override;
    void btnDeleteClick() override;
    void btnPriorClick() override;
    void btnNextClick() override;

    // Lines go through the bill's store: the sales or order line rule.
    std::unique_ptr<BillDocumentStore> documentStore() const override { return m_billStore.document(place()); }

protected:
    void qryChildNewRecord(int row) override;
    void qryChildFieldChange(int row, const QString &field) override;
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row) override;
    void qryChildAfterPost(int row) override;

    // Before "完成": asks once about lines asking more than their lot holds; false when
    // the clerk goes back to the bill.
    bool confirmLots();
    // The pick-up warehouse the lots are read for (lcStore of the derived window).
    QVariant lotStore() const;

    // The product's sales unit becomes the line's unit when the product is chosen.
    virtual bool unitFromProduct() const { return false; }
    // The header controls that are editable only while a bill is edited.
    virtual void enableHeaderEdits(bool on) { (void)on; }

    // Opens a bill stored in state 0 for editing.
    void editStoredBill(const QString &billNo);
    // Back to browsing after the store changed the bill; opens billNo where it now lives.
    void browseStored(BillPlace place, const QString &billNo);
    void showNumber(bool shown);
    // Shows a refused outcome and focuses the control it names; true when refused.
    bool showRefusal(const Outcome &out);
    // The line's shown price from its box price, in its unit.
    void shownPriceFollows(int row);

    CustomerBillStore &m_billStore;
    SellBillRules::BillKind m_kind;

private:
    QStandardItemModel *m_units;
    SellBillLots *m_lots;
};
