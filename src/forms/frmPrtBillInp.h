#pragma once

#include "BillDocumentStore.h"
#include "BillLines.h"
#include "BillRecord.h"
#include "MdiHost.h"
#include "frmPrtMDIChild.h"

#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class BillGrid;
namespace Schema {
struct Column;
}
class DatePicker;
class LookupCombo;

// The base of every header-and-lines bill window: a browse/edit state machine over one
// bill, opened by number, stepped to the previous and next bill, created, modified,
// deleted and saved; line numbering and line checks; totals under the grid; a generic
// print. A derived window names its tables (TableStem), its grid fields and the steps
// it replaces; every step is virtual, and a replacement may run the default first.
class TfrmPrtBillInp : public TfrmPrtMDIChild, protected BillLineEvents
{
    Q_OBJECT
public:
    TfrmPrtBillInp(const QString &formName, const QString &tableStem, QWidget *parent = nullptr);
    ~TfrmPrtBillInp() override;

    // Window state.
    bool Browsing = true;
    bool isEditingDocument() const override { return !Browsing; }
    QString TableStem;

    BillRecord *qryParent() const { return m_header; }
    BillLines *qryChild() const { return m_lines; }
    QString headerTable() const { return TableStem + u'P'; }
    QString lineTable() const { return TableStem + u'C'; }
    QString billNo() const;

    // The database both datasets use: the server after creation; a derived window may
    // rebind to the local file.
    QSqlDatabase boundDatabase() const { return m_db; }
    void bindDatabase(const QSqlDatabase &db) { m_db = db; }
    bool boundToLocal() const;

    // Operations (each a step a derived window may replace).
    virtual void OpenBill(const QString &billNo);
    virtual void SetBrowseState(bool browsing);
    virtual QString LookupPriorBill(const QString &current);
    virtual QString LookupFollowingBill(const QString &current);
    virtual void FormCreate();
    virtual void btnInsertClick();
    virtual void btnModifyClick();
    virtual void btnDeleteClick();
    virtual void btnOKClick();
    virtual void btnPriorClick();
    virtual void btnNextClick();
    virtual void btnSumClick();
    virtual void btnPrintClick();
    // "单据历史": the shown bill's history from the journal of its database.
    void btnHistoryClick();
    virtual void btnLocateClick();

    // The product browser the locate button opens: returns the chosen product's code,
    // empty when cancelled. Set once by the program (and by tests).
    using ProductPicker = std::function<QString(QWidget *parent)>;
    static void setProductPicker(ProductPicker picker);

    // The store that changes this window's document on the bound database: header,
    // lines, modify, delete and "完成" all go through it.
    virtual std::unique_ptr<BillDocumentStore> documentStore() const = 0;

    BillGrid *dbgBill() const { return m_grid; }

protected:
    // Header and line events.
    virtual void qryParentNewRecord();
    virtual void qryParentCalcFields(BillRecord &header);
    virtual bool qryChildBeforeInsert();
    virtual void qryChildNewRecord(int row);
    virtual bool qryChildBeforePost(int row);
    virtual void qryChildAfterPost(int row);
    virtual bool qryChildBeforeDelete(int row);
    virtual void qryChildCalcFields(int row);
    // A stored field of a line changed (grade, item).
    virtual void qryChildFieldChange(int row, const QString &field);
    // A typed cell value; refusals are shown here and returned (empty = accepted).
    virtual QString qryChildCheckValue(int row, const QString &field, QVariant &value);
    // The line table's column of a field; nullptr for a computed field.
    const Schema::Column *lineColumn(const QString &field) const;
    // May a number field of a line be negative? The base allows it.
    virtual bool allowsNegative(const QString &field) const;

    // Shows the lines in the spreadsheet viewer, modally, under these title lines.
    void printLines(const QString &sheetTitle, const QString &subTitle, const QString &bottomLine,
                    const QString &bottomLine2 = {});

    // Before a save: the line being typed is posted with its checks, a new line left
    // untouched is dropped. False when the line was refused (the cursor is on it).
    bool postTypedLine();

    // The display name of a bill state ("编辑态", "浏览态").
    virtual QString billStateName(int state) const;

    // The grid field to put the cursor on for a store's refusal naming a column.
    virtual QString lineFocusField(const QString &column) const;

    // Shows a refusal of a cell check and puts the cursor on that field.
    void refuseLine(int row, const QString &field, const QString &text);

    // Binds a header control to a column: the control shows the column and the column
    // takes the control's value when the header is posted.
    void bindField(QWidget *control, const QString &field);
    void unbindField(QWidget *control);
    void pushHeader();
    void pullHeader();
    // Posts the header (after taking the controls' values); throws DbError.
    void postHeader();
    // Stores a new bill's header; a window that numbers its bills on the server replaces
    // it with postNumberedHeader.
    virtual void postNewHeader() { postHeader(); }
    // Draws the next number of headerTable and stores the header under it in one step;
    // when another workstation took the number first, draws again.
    void postNumberedHeader(const QString &headerTable);

    // Lines: the fields shown, in order, with titles, formats and editability.
    struct GridField {
        QString field;
        QString title;
        QString format;
        bool editable = false;
        int width = 0;
        int maxLength = 0; // characters the cell editor takes; 0: no limit of its own
    };
    void setGridFields(const QList<GridField> &fields);
    QList<GridField> gridFields() const { return m_gridFields; }
    // Computed line fields, declared before the grid fields that show them.
    void setComputedLineFields(const QStringList &fields);
    // Reopens both datasets on the bound database for this bill number.
    void reopenDatasets(const QString &billNo);

    // The lists behind the combos: server or local copies, as the bound database.
    QAbstractItemModel *sharedList(const QString &serverName, const QString &localName) const;

    // Fixed SQL of the navigation; both engines.
    static QString priorLocalSql(const QString &stem);
    static QString nextLocalSql(const QString &stem);
    static QString priorServerSql(const QSqlDatabase &db, const QString &stem);
    static QString nextServerSql(const QSqlDatabase &db, const QString &stem);


    // Controls.
    QLabel *lbFormTitle;
    QPushButton *btnPrior;
    QPushButton *btnNext;
    QPushButton *btnInsert;
    QPushButton *btnDelete;
    QPushButton *btnModify;
    QPushButton *btnLocate;
    QPushButton *btnSum;
    QPushButton *btnPrint;
    QPushButton *btnHistory;
    QFrame *shpState;
    QLabel *dbtState;
    QWidget *pnlHeader;
    QGridLayout *headerLayout;
    QLabel *lbBillNo;
    QLineEdit *edBillNo;
    QLabel *lbBillDate;
    DatePicker *dtpBillDate;
    QLabel *lbDep;
    LookupCombo *lcDep; // the header's main choice; each derived bill says what it holds
    BillGrid *m_grid;
    QWidget *pnlBottom;
    QHBoxLayout *bottomLayout;
    QLabel *lbBiller;
    QLineEdit *edBiller;
    QLabel *Label1;
    QLineEdit *edDspt;
    QPushButton *btnOK;
    QHBoxLayout *toolLayout;

    // Enter moves from one header control to the next, then into the grid.
    void setEnterChain(const QList<QWidget *> &chain);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Runs FormCreate once, before the first show or the first opened bill.
    void ensureCreated();

private:
    // BillLineEvents
    bool lineBeforeInsert() override { return qryChildBeforeInsert(); }
    void lineNewRecord(int row) override { qryChildNewRecord(row); }
    bool lineBeforePost(int row) override { return qryChildBeforePost(row); }
    void lineAfterPost(int row) override { qryChildAfterPost(row); }
    bool lineBeforeDelete(int row) override { return qryChildBeforeDelete(row); }
    void lineCalcFields(int row) override { qryChildCalcFields(row); }
    void lineFieldChanged(int row, const QString &field) override { qryChildFieldChange(row, field); }
    QString lineCheckValue(int row, const QString &field, QVariant &value) override
    {
        return qryChildCheckValue(row, field, value);
    }
    Outcome lineStore(LineChange change, int sno, const QVariantMap &values) override;

    void buildWindow();
    void showState();
    void openFound(const QString &found, bool local);

    BillRecord *m_header;
    BillLines *m_lines;
    QSqlDatabase m_db;
    QList<GridField> m_gridFields;
    QList<QPair<QWidget *, QString>> m_bindings;
    QList<QWidget *> m_enterChain;
    bool m_created = false;
    static ProductPicker s_productPicker;
};

// The entry operation of a bill window: the open window of that form name, or a new
// one; shown maximised, then the bill opened (none for an empty number).
template <typename T, typename Create>
T *ShowBillWindow(const QString &formName, const QString &billNo, Create create)
{
    T *w = MdiHost::open<T>(formName, create);
    if (!w)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    w->OpenBill(billNo);
    return w;
}
