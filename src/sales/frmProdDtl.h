#pragma once

#include "StockQueryData.h"
#include "StockQueryProduct.h"
#include "frmPrtDialog.h"

#include <QVariantMap>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class FooterGrid;
class LookupCombo;

// The stock of one product: its master data, a box/piece/㎡/kg converter, the stock on
// hand of warehouses 1 to 3 and beside each what is still free to sell. The warehouse
// keeper (role C) also adds and edits products here; nobody deletes them.
class TfrmProdDtl : public TfrmPrtDialog
{
    Q_OBJECT
public:
    explicit TfrmProdDtl(QWidget *parent = nullptr);

    // Shows the product (0: none, all grids empty).
    void LoadProduct(int prodId);
    int productId() const { return m_product.value("ID").toInt(); }
    bool browsing() const { return m_browsing; }

    void btnQryClick();
    void btnConvertClick();
    void btnInsertClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    struct GridPair {
        QLabel *actualTitle;
        QLabel *sellTitle;
        FooterGrid *actual;
        FooterGrid *sell;
        QStandardItemModel *actualRows;
        QStandardItemModel *sellRows;
    };

    void buildWindow();
    QWidget *buildProductPanel();
    QWidget *buildConverter();
    QWidget *buildStockGrids();
    void SetBrowseState(bool browsing);
    void showProduct();
    QVariantMap productFromControls() const;
    void loadStock(int prodId);
    void clearStock();
    // Rows of a grid; given today's date also each lot's first receipt and age (the
    // sellable grids).
    static void fill(QStandardItemModel *model, const QList<StockQuery::StockRow> &rows, const QDate &today = QDate());
    static void setFooter(FooterGrid *grid, const StockQuery::GradeQty &totals);
    void pairRows(int store, int actualRow);
    bool hasRoleC() const;

    // Product controls by column.
    QHash<QString, QWidget *> m_fields;
    QLineEdit *edProdNo;
    QLineEdit *edBox;
    QLineEdit *edPiece;
    QLineEdit *edM2;
    QLineEdit *edKg;
    LookupCombo *lcProdKind;
    QLabel *lbTitle;
    QPushButton *btnQry;
    QPushButton *btnConvert;
    QPushButton *btnInsert;
    QPushButton *btnModify;
    QPushButton *btnDelete;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    std::array<GridPair, 3> m_grids;

    QVariantMap m_product;
    int m_originalId = 0; // the row being edited; 0 for a new product
    bool m_browsing = true;
    bool m_closing = false;
    StockQueryProduct::Source m_source = StockQueryProduct::Source::None;
};
