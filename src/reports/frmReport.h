#pragma once

#include "ReportCatalogue.h"
#include "ReportChecks.h"
#include "frmPrtDialog.h"

class DatePicker;
class LookupCombo;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class TdmReport;

// "报表查询": the one place the management reports are chosen, given their parameters
// and run. A single click on a report selects it and prepares its parameters, a double
// click (or Enter) runs it at once; " 查  询" runs the selected one. Shown beside the main
// window; opening it again brings it to the front.
class TfrmReport : public TfrmPrtDialog
{
    Q_OBJECT
public:
    explicit TfrmReport(QWidget *parent = nullptr);
    ~TfrmReport() override;

    // Shows the report centre, or brings the one already open to the front.
    static TfrmReport *ShowReport(QWidget *parent = nullptr);

    // Selects the report in that row of the list and prepares its parameters.
    void SelectReport(int row);
    // Runs the selected report: checks, computation, output. False when it did not run.
    bool btnGoClick();

    const ReportEntry *current() const { return m_current; }
    QString currentTitle() const { return m_title; }
    TdmReport *dmReport() const { return m_dm; }
    // The request the box "查询条件：" describes for the selected report.
    ReportRequest request() const;

    QTabWidget *tabReports = nullptr;
    QListWidget *lstReport = nullptr;
    QLabel *lbTitle = nullptr;
    QCheckBox *chkDate = nullptr;
    DatePicker *dtpFrom = nullptr;
    QLabel *lbTo = nullptr;
    DatePicker *dtpTo = nullptr;
    QCheckBox *chkProd = nullptr;
    LookupCombo *lcProd = nullptr;
    QCheckBox *chkStf = nullptr;
    LookupCombo *lcStf = nullptr;
    QCheckBox *chkStore = nullptr;
    LookupCombo *lcStore = nullptr;
    QPushButton *btnGo = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void bindBox(QCheckBox *box, QWidget *input);
    ReportChecks::ParamState paramState() const;
    ReportTextArgs textArgs() const;
    void focusFor(ReportChecks::Refusal::Focus focus);
    void showOutput(const ReportEntry &entry, const ReportRows &rows);

    TdmReport *m_dm = nullptr;
    const ReportEntry *m_current = nullptr;
    QString m_title;
};
