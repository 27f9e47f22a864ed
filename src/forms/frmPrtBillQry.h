#pragma once

#include "BillQryModel.h"
#include "QueryConditions.h"
#include "Types.h"
#include "frmPrtMDIChild.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

class ColumnFit;
class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QToolButton;
class RowList;
class DatePicker;
class FooterGrid;
class LookupCombo;

// The base of every bill list an operator filters, prints and opens: a title strip with
// locate and hide buttons, a box of ticked conditions, the result grid with a footer and
// a sort menu. A derived window supplies its base statement and declares its conditions
// (box, field, condition); the base builds and runs the statement from what is ticked.
// The window opens a row's bill in openBill().
class TfrmPrtBillQry : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    explicit TfrmPrtBillQry(const QString &formName, QWidget *parent = nullptr);
    ~TfrmPrtBillQry() override;

    // Components; each carries its member name as objectName.
    QWidget *pnlTop = nullptr;
    QLabel *lbQryTitle = nullptr;
    QToolButton *btnLocate = nullptr;
    QToolButton *btnHideBottom = nullptr;
    QGroupBox *gbBottom = nullptr;
    QCheckBox *chkBillNo = nullptr;
    QLineEdit *edBillNo = nullptr;
    QCheckBox *chkFrom = nullptr;
    DatePicker *dtpFrom = nullptr;
    QLabel *lbTo = nullptr;
    DatePicker *dtpTo = nullptr;
    QCheckBox *chkDep = nullptr;
    LookupCombo *lcDep = nullptr; // each derived list says what it chooses
    QCheckBox *chkStf = nullptr;
    LookupCombo *lcStf = nullptr;
    QCheckBox *chkInv = nullptr;
    LookupCombo *lcInv = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnOpen = nullptr;
    FooterGrid *dbgBill = nullptr;
    QMenu *pmDBGrid = nullptr;
    QAction *nOrderByDep = nullptr;
    QAction *nOrderByBillDate = nullptr;
    QAction *nOrderByInvCode = nullptr;
    BillQryModel *qryBill = nullptr;

    // ORDER BY text chosen through the sort menu; windows that order by their own
    // clause ignore it.
    QString OrderByClause;

    // Handlers of the buttons, keys and menu; failures reach the operator as messages.
    void btnQueryClick();
    void btnOpenClick();
    void btnPrintClick();
    void btnLocateClick();
    void btnHideBottomClick();

    // The current row and its bill number ("" on an empty or closed result).
    int currentRow() const;
    QString currentBillNo() const;
    bool hasRows() const;
    // Makes a row current (scrolls to it).
    void setCurrentRow(int row);

    // The statement of the conditions ticked now, and the one the grid shows.
    QueryStatement statement() const;
    const QueryStatement &lastStatement() const { return m_last; }
    // The conditions the window declared.
    const QueryConditions &declaredConditions() const { return m_declared; }

    // The printed condition line and the rows handed to the viewer.
    QString conditionLine() const;
    RowList printRows() const;

    // The product list lives above this layer: the program installs its picker, tests a
    // stand-in. Returns false when the operator cancelled.
    using ProductPicker = std::function<bool(TInventory &out, QWidget *parent)>;
    static void setProductPicker(ProductPicker picker);

    // A column of the grid: field of the result, heading, display.
    struct ColumnSpec {
        ColumnSpec(QString f, QString l, BillQryModel::Kind k = BillQryModel::Kind::Plain, QString m = {},
                   QVariant checked = {})
            : field(std::move(f)), label(std::move(l)), kind(k), mask(std::move(m)), checkedWhen(std::move(checked))
        {
        }
        QString field;
        QString label;
        BillQryModel::Kind kind = BillQryModel::Kind::Plain;
        QString mask;
        QVariant checkedWhen;
    };

protected:
    // ---- what a derived window supplies -------------------------------------------
    // The select the conditions extend (ending in its WHERE clause) and its own order;
    // without an order the sort menu's applies.
    virtual QueryStatement baseStatement() const { return {}; }
    // Runs statement() and returns to the current bill; windows add their totals.
    virtual void runQuery();
    // Opens a bill in its entry window; the default does nothing.
    virtual void openBill(const QString &billNo) { (void)billNo; }
    // Writes counts and sums into the footer. Every opening of the result (a run, a
    // re-run after a change) clears the footer and calls it again for an operator who
    // holds the role given to showTotalsTo(), so the figures always belong to the rows.
    virtual void GenSumamt() {}
    void showTotalsTo(const QString &role) { m_totalsRole = role; }
    // Another row became current (-1: none).
    virtual void currentRowChanged(int row) { (void)row; }
    // Lists the products in lcInv, shown as code and name (and size, 规格).
    void setProductList(bool withSpec);

    // ---- building blocks of the run-query steps -----------------------------------
    // The window's conditions, declared in its constructor.
    QueryConditions &conditions() { return m_declared; }
    // Rows of bills entered into the accounts (INACNTER set) in blue, bills on account
    // (PAYSTATE 1) on light pink.
    void highlightAccounts();
    // The bill number of the current row as remembered before a re-run (0 for none).
    int rememberBill() const;
    // Opens sql (base text + conditions) followed by orderBy. With returnTo > 0 the
    // cursor then goes to the first row of that bill, else to the first row. Throws
    // DbError; the result is then closed.
    void openResult(const QString &sql, const QVariantMap &binds, const QString &orderBy, int returnTo);
    // Runs the last SQL again and returns to the current bill.
    void reopen();
    // Brought to the front: the last query again (none ran yet: nothing).
    void refreshFromStore() override;
    // One row of aggregates over the last result (without its order), e.g.
    // "COUNT(*), SUM(SELLAMT)"; zeros/NULLs when the result is closed.
    QVariantList totals(const QString &expressions) const;
    // One row of an aggregate statement, usually a leaner one over the last run's
    // conditions; empty when the result is closed.
    QVariantList totalsOf(const QueryStatement &s) const;
    // The period of the date pickers: From at midnight, To at midnight.
    QDateTime fromDate() const;
    QDateTime toDate() const;

    // ---- building blocks of the layout --------------------------------------------
    // Grid columns in order; every other field of the result is hidden.
    void setColumns(const QList<ColumnSpec> &columns);
    // The grid column of a field, -1 when it is not in the result.
    int gridColumn(const QString &field) const;
    void setFooter(const QString &field, const QString &text);
    // Adds a condition cell (check box and inputs) after the existing ones; the box is
    // laid out in rows of conditionsPerRow cells when first shown.
    void addCondition(QCheckBox *check, const QList<QWidget *> &inputs);
    // Removes a base condition a window does not offer.
    void dropCondition(QCheckBox *check);
    // Adds a button under the open button of the condition box.
    void addButton(QWidget *button);
    void setConditionsPerRow(int n) { m_perRow = n; }
    // Every check box enables its inputs; the first input takes the focus when ticked.
    void bindCheck(QCheckBox *check, const QList<QWidget *> &inputs, bool focusFirst = true);
    // A drop-down over a list read from the server connection now.
    QSqlQueryModel *serverList(const QString &sql);
    // The condition box's "客户" drop-down over the server's customers.
    void useCustomerList();
    // Two check boxes for the two halves of a state (both ticked: no condition).
    void addStatePair(QCheckBox *&first, const char *firstName, const QString &firstText, QCheckBox *&second,
                      const char *secondName, const QString &secondText);
    // The three sort entries' clauses of this level.
    virtual QString sortClause(QAction *entry) const;

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColumnFit *m_fit = nullptr; // widths of dbgBill's columns across queries
    void buildUi();
    void arrangeConditions();
    void chkFromToggled(bool on);
    void lcInvF3();
    void sortBy(QAction *entry);
    void applyColumns();

    struct ConditionCell {
        QCheckBox *check;
        QList<QWidget *> inputs;
    };
    QList<ConditionCell> m_conditions;
    QGridLayout *m_conditionGrid = nullptr;
    class QVBoxLayout *m_buttons = nullptr;
    int m_perRow = 3;
    bool m_arranged = false;
    bool m_shownOnce = false;
    QList<ColumnSpec> m_columns;
    QString m_lastSql;
    QString m_lastOrder;
    QVariantMap m_lastBinds;
    QueryConditions m_declared;
    QueryStatement m_last;
    QString m_totalsRole;
};
