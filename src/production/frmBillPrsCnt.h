#pragma once

#include "frmPrtDialog.h"

#include <QHash>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QWidget;
class DatePicker;
class LookupCombo;

// The press readings of a day ("压机读数录入"): the day's list, a navigator over it and
// the entry panel of one reading. Every save goes through the press-count store, which
// checks the required fields and the counters and computes the strokes.
class TfrmBillPrsCnt : public TfrmPrtDialog
{
    Q_OBJECT
public:
    explicit TfrmBillPrsCnt(QWidget *parent = nullptr);
    ~TfrmBillPrsCnt() override;

    enum class Mode { Browse, Insert, Edit };
    Mode mode() const { return m_mode; }
    QSqlQueryModel *list() const { return qryPrsCnt; }

    void btnInsertClick();
    void btnSaveClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCancelClick();
    void loadList();

    DatePicker *dtpQryDate;
    QTableView *dbgPrsCnt;
    QWidget *pnlEntry;
    DatePicker *dtpCntDate;
    LookupCombo *lcShift;
    LookupCombo *lcCntStf;
    LookupCombo *lcPrsNo;
    LookupCombo *lcProdKind;
    QLineEdit *edLastCnt;
    QLineEdit *edEndCnt;
    QLineEdit *edShiftCnt;
    QLineEdit *edLastBrick;
    QLineEdit *edEndBrick;
    QLineEdit *edProdTm;
    QLineEdit *edPress;
    QLineEdit *edFreq;
    QLineEdit *edProdHeight;
    QPlainTextEdit *memDspt;
    QPushButton *btnInsert;
    QPushButton *btnSave;
    QPushButton *btnClose;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantMap entered() const;
    void showRow(int row);
    void setMode(Mode mode);
    void counterLeft(QLineEdit *field);
    void pressChosen();

    QSqlQueryModel *qryPrsCnt;
    QSqlQueryModel *qryPrsNo;
    class QStyledItemDelegate *m_dayDelegate = nullptr;
    QHash<QString, QWidget *> m_fields; // column -> its control
    Mode m_mode = Mode::Browse;
    QVariantMap m_originalKey;
};
