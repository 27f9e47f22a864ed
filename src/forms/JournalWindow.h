#pragma once

#include "JournalQueries.h"
#include "frmPrtMDIChild.h"

#include <functional>

class DatePicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

// "单据日志": the journal of every document change on the server, filtered by period,
// document kind, number, operator and action, newest first; the chain's verification
// ("验证日志" names the first broken row), export to .xlsx and, from a row, the
// document itself. For roles A and B (the menu's gate).
class JournalWindow : public TfrmPrtMDIChild
{
    Q_OBJECT
public:
    explicit JournalWindow(QWidget *parent = nullptr);

    // How a row's document is opened (kind, number); the main program injects it. False
    // when this kind has no window.
    using DocumentOpener = std::function<bool(const QString &kind, const QString &billNo)>;
    static void setDocumentOpener(DocumentOpener opener);

    static void ShowJournal();

    void btnQueryClick();
    void btnVerifyClick();
    void btnExportClick();
    void btnOpenClick();
    // Writes the rows shown to an .xlsx file; reports the outcome with MsgBox.
    bool exportTo(const QString &path);

    JournalFilter filter() const;
    int shownRows() const;
    int matchingRows() const { return m_matching; }
    QString verificationText() const;

protected:
    void refreshFromStore() override { btnQueryClick(); }

private:
    void buildWindow();

    QCheckBox *chkPeriod;
    DatePicker *dtpFrom;
    DatePicker *dtpTo;
    QComboBox *cbKind;
    QLineEdit *edBillNo;
    QLineEdit *edOperator;
    QComboBox *cbAction;
    QPushButton *btnQuery;
    QPushButton *btnVerify;
    QPushButton *btnExport;
    QPushButton *btnOpen;
    QLabel *lbCount;
    QLabel *lbVerify;
    QTableView *dbgJournal;
    QSqlQueryModel *m_model;
    int m_matching = 0;

    static DocumentOpener s_opener;
};
