#pragma once

#include "frmPrtDialog.h"

#include <QDate>
#include <QVariantMap>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QSqlQueryModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class DatePicker;

// The monthly pay sheet of one department ("员工工资表录入"): the month, the department
// list, the workers' rows in three views (piece rate, points, everything), each typed
// value saved at once through the salary store, which derives the amounts.
class TfrmBillSalary : public TfrmPrtDialog
{
    Q_OBJECT
public:
    explicit TfrmBillSalary(QWidget *parent = nullptr);
    ~TfrmBillSalary() override;

    // "员工表" and "工种表" open dictionaries of the master-data windows, which the program
    // hands in: called with the menu item's name ("nStaff", "nWorkKind") and the dialog.
    using DictionaryOpener = std::function<void(const QString &item, QWidget *parent)>;
    static void setDictionaryOpener(DictionaryOpener opener);

    // The sheet columns in printed order (after the hidden worker's ID).
    static const QStringList &sheetFields();

    int depId() const;
    QDate month() const { return m_month; }
    QStandardItemModel *sheet() const { return m_rows; }

    void loadRows();
    void btnGenerateClick();
    void btnDeleteAllClick();
    void btnPrintClick();
    // Ctrl-Del on a grid: deletes the worker's row after the question.
    void deleteRow(int row);

    DatePicker *dtpSalaryMonth;
    QLabel *lbStfCnt;
    QSpinBox *speDpsPct;
    QTableView *dbgDept;
    QTabWidget *pcSalary;
    QList<QTableView *> grids;
    QPushButton *btnGenerate;
    QPushButton *btnDeleteAll;
    QPushButton *btnStaff;
    QPushButton *btnWorkKind;
    QPushButton *btnPrint;
    QPushButton *btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cellEdited(int row, int column);
    void openDictionary(const QString &item);

    static DictionaryOpener s_dictionaryOpener;

    QSqlQueryModel *qryDept;
    QStandardItemModel *m_rows;
    QDate m_month;
    bool m_filling = false;
    QVariantMap m_prices; // the four prices last typed, carried into the next row
    int m_priceStfId = 0; // whose row they were typed in
};
