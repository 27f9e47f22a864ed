/*
 * A maximized report viewer dialog: a toolbar, a SheetView over the member sheet, and a hidden
 * progress and message strip. The first show prepares the sheet once and starts a 500 ms
 * single-shot timer that calls FillSheet. FillSheet asks before long fills, then runs
 * SheetFill::fill with saved settings and a progress callback. It keeps the FillResult, which
 * sorting later uses to find the data rows. The toolbar handlers print, preview, set up the page,
 * sort, save as xlsx or PDF, and store widths and scale per SheetTitle. m_prepared and m_filled
 * make preparing and filling happen at most once per viewer.
 */
#include "frmF1Book.h"

#include "MsgBox.h"
#include "Rows.h"
#include "SheetFiles.h"
#include "SheetPrinter.h"
#include "SheetView.h"
#include "SortDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

TfrmF1Book::TfrmF1Book(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmF1Book"));
    setWindowTitle(QStringLiteral("打印预览"));
    // The viewer deletes itself when closed, so callers must not keep its pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text, void (TfrmF1Book::*handler)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing the first toolbar button of the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    button("btnPrint", QStringLiteral("打印"), &TfrmF1Book::btnPrintClick);
    button("btnSetup", QStringLiteral("配置"), &TfrmF1Book::btnSetupClick);
    button("btnPreview", QStringLiteral("页面预览"), &TfrmF1Book::btnPreviewClick);
    button("btnSort", QStringLiteral("排序"), &TfrmF1Book::btnSortClick);
    button("btnSaveXls", QStringLiteral("存为Excel"), &TfrmF1Book::btnSaveXlsClick);
    button("btnSaveSet", QStringLiteral("保存设置"), &TfrmF1Book::btnSaveSetClick);
    bar->addSpacing(12);
    auto *lbScale = new QLabel(QStringLiteral("打印比例："));
    bar->addWidget(lbScale);
    m_speScale = new QSpinBox;
    m_speScale->setObjectName(QStringLiteral("speScale"));
    // The print scale runs from 50 to 200 percent in steps of 10; each change goes to
    // speScaleChange.
    m_speScale->setRange(50, 200);
    m_speScale->setSingleStep(10);
    m_speScale->setValue(100);
    m_speScale->setSuffix(QStringLiteral("%"));
    lbScale->setBuddy(m_speScale);
    connect(m_speScale, &QSpinBox::valueChanged, this, &TfrmF1Book::speScaleChange);
    bar->addWidget(m_speScale);
    bar->addStretch(1);
    button("btnClose", QStringLiteral("关闭"), &TfrmF1Book::btnCloseClick);

    // The view reads the member sheet directly and needs sheetChanged after every content change.
    m_view = new SheetView(&m_sheet);

    auto *status = new QHBoxLayout;
    m_lbProgress = new QLabel(QStringLiteral("打印进度："));
    m_lbProgress->setObjectName(QStringLiteral("lbProgress"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_lbMessage = new QLabel;
    m_lbMessage->setObjectName(QStringLiteral("lbMessage"));
    status->addWidget(m_lbProgress);
    status->addWidget(m_progress, 1);
    status->addWidget(m_lbMessage, 1);
    m_lbProgress->hide();
    m_progress->hide();
    m_lbMessage->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addLayout(status);

    m_startTimer = new QTimer(this);
    // The fill starts 500 ms after showing, so the window can paint before a long fill.
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(500);
    connect(m_startTimer, &QTimer::timeout, this, &TfrmF1Book::FillSheet);
}

TfrmF1Book::~TfrmF1Book() = default;

void TfrmF1Book::ShowAndFill()
{
    // Clearing modality before showing makes showEvent record m_modal false, which keeps the
    // bottom line at its base size.
    setModal(false);
    showMaximized();
}

void TfrmF1Book::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Preparing happens on the first show only; later shows, for example after a restore, leave
    // the sheet alone.
    if (!m_prepared) {
        prepareSheet();
        m_prepared = true;
    }
    if (!m_filled && !m_startTimer->isActive()) {
        // Modality is captured at show time, because exec() sets it only just before showing.
        m_modal = isModal();
        m_startTimer->start();
    }
}

void TfrmF1Book::prepareSheet()
{
    // The viewer is itself the F1BookInputs, so the fields a caller set are passed as they stand.
    SheetFill::prepare(m_sheet, *this);
    m_view->sheetChanged();
}

void TfrmF1Book::progressStep(int row)
{
    m_progress->setValue(row);
    // Let the bar paint now and then without accepting clicks half way through.
    if (m_progressClock.elapsed() > 100) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_progressClock.restart();
    }
}

bool TfrmF1Book::FillSheet()
{
    // Stopping the timer first makes a direct call cancel the pending timed one.
    m_startTimer->stop();
    if (m_filled)
        return true;
    if (!m_prepared) {
        prepareSheet();
        m_prepared = true;
    }
    // Set even when the user cancels below, so a cancelled fill is never retried by a later show.
    m_filled = true; // a second timer or call must not fill twice
    QElapsedTimer clock;
    clock.start();

    int visible = 0;
    if (Rows)
        for (const RowField &f : Rows->fields())
            visible += f.visible ? 1 : 0;
    if (visible > 0) {
        const int seconds = SheetFill::estimateSeconds(Rows->rowCount(), visible);
        // Only fills estimated at 31 seconds or more ask; cancelling leaves the notice at row 5,
        // column 2 and returns false.
        if (seconds >= 31
            && MsgBox(mbOkCancel, QStringLiteral("打印表格最少需时约%1秒，继续吗？").arg(seconds)) != mrOk) {
            m_sheet.setText(5, 2, QString::fromUtf8(SheetFill::CancelledText));
            m_view->sheetChanged();
            return false;
        }
        m_lbProgress->show();
        // Range is 1.1 * rowCount, so the bar ends short of full when the rows are done.
        m_progress->setRange(0, int(std::lround(Rows->rowCount() * 1.1)));
        m_progress->setValue(0);
        m_progress->show();
    }

    // Settings are looked up by SheetTitle, and a pointer to them is always passed here.
    const F1BookSettings::Entry saved = F1BookSettings().load(SheetTitle);
    m_progressClock.start();
    m_result = SheetFill::fill(m_sheet, *this, &saved, largerBottomLine(),
                               [this](int row) { progressStep(row); });
    m_lbProgress->hide();
    m_progress->hide();
    if (m_result.filled) {
        // setValue emits no change when the value is already 100, so speScaleChange is called
        // directly to apply the scale either way.
        m_speScale->setValue(m_result.printScale);
        speScaleChange(m_speScale->value());
        const qint64 secs = clock.elapsed() / 1000;
        // Shows the elapsed time in minutes and seconds: 75 seconds gives 1分15秒.
        m_lbMessage->setText(QStringLiteral("打印用时:%1分%2秒").arg(secs / 60).arg(secs % 60));
        m_lbMessage->show();
    }
    m_view->sheetChanged();
    return m_result.filled;
}

void TfrmF1Book::btnCloseClick()
{
    close();
}

void TfrmF1Book::speScaleChange(int value)
{
    // Print scale and on-screen zoom are kept equal.
    m_sheet.pageSetup().scale = value;
    m_view->setZoom(value);
}

int TfrmF1Book::printTo(QPrinter *printer)
{
    return SheetPrinter(m_sheet).print(printer);
}

void TfrmF1Book::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // Each printing path builds a fresh printer from the sheet's page setup, so changes made in
    // btnSetupClick carry over.
    SheetPrinter::applyPageSetup(m_sheet.pageSetup(), &printer);
    printer.setDocName(SheetTitle);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        SheetPrinter(m_sheet).print(&printer, false);
}

void TfrmF1Book::btnPreviewClick()
{
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::applyPageSetup(m_sheet.pageSetup(), &printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowState(Qt::WindowMaximized);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { SheetPrinter(m_sheet).print(p, false); });
    preview.exec();
}

void TfrmF1Book::btnSetupClick()
{
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::applyPageSetup(m_sheet.pageSetup(), &printer);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only size, orientation and millimetre margins are copied back from the dialog, and only when
    // it is accepted.
    const QPageLayout layout = printer.pageLayout();
    PageSetup &ps = m_sheet.pageSetup();
    ps.pageSize = layout.pageSize();
    ps.orientation = layout.orientation();
    ps.marginsMm = layout.margins(QPageLayout::Millimeter);
}

bool TfrmF1Book::sortDialog(const CellRange &range)
{
    // The heading row (0 without one) is passed so the dialog can offer the headings as sort keys.
    SortDialog dialog(m_sheet, range, m_result.headingRow, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_sheet.sort(range, dialog.keys());
    m_view->sheetChanged();
    return true;
}

void TfrmF1Book::btnSortClick()
{
    // A colon in the selection text means a range is selected rather than a single cell.
    if (m_sheet.selectionText().contains(QLatin1Char(':'))) {
        sortDialog(m_sheet.selection());
        return;
    }
    if (MsgBox(mbOkCancel, QStringLiteral("你没有选择要排序的范围，要对整张表排序吗？")) != mrOk)
        return;
    // Before a fill, or with no data rows, there is nothing to sort and the request ends after the
    // question.
    if (!m_result.filled || m_result.lastDataRow < m_result.firstDataRow)
        return; // no data rows to sort
    m_sheet.select({m_result.firstDataRow, -1, m_result.lastDataRow, -1});
    // Repaints so the selected data rows show while the sort dialog is open.
    m_view->viewport()->update();
    sortDialog(m_sheet.selection());
}

QString TfrmF1Book::proposedFileName() const
{
    return SheetFiles::cleanFileName(SheetTitle) + QStringLiteral(".xlsx");
}

void TfrmF1Book::btnSaveXlsClick()
{
    const QString xlsx = QStringLiteral("Excel文件格式(*.xlsx)"), pdf = QStringLiteral("PDF文件(*.pdf)");
    QString filter = xlsx;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为Excel格式文件："),
                                                QDir(saveFolder()).filePath(proposedFileName()),
                                                xlsx + QStringLiteral(";;") + pdf, &filter);
    if (path.isEmpty())
        return;
    // Picking PDF replaces a .xlsx ending: report.xlsx becomes report.pdf, and report becomes
    // report.pdf.
    if (filter == pdf && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path = path.left(path.size() - (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? 5 : 0)) + QStringLiteral(".pdf");
    else if (filter == xlsx && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    saveToFile(path);
}

QString TfrmF1Book::saveFolder()
{
    // The last folder is used only while it still exists as a directory; otherwise the documents
    // folder, then the home folder.
    const QString last = QSettings().value(QStringLiteral("F1Book/LastSaveFolder")).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

bool TfrmF1Book::saveToFile(const QString &path)
{
    QString error;
    // The extension alone picks the writer, case-insensitively.
    const bool ok = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                        ? SheetFiles::writePdf(m_sheet, path, &error)
                        : SheetFiles::writeXlsx(m_sheet, path, &error);
    if (ok) {
        // The folder is remembered only after a successful save.
        QSettings().setValue(QStringLiteral("F1Book/LastSaveFolder"), QFileInfo(path).absolutePath());
        MsgBox(mbInformation, QStringLiteral("文件已成功保存。"));
    }
    else
        MsgBox(mbError, error);
    return ok;
}

void TfrmF1Book::btnSaveSetClick()
{
    if (MsgBox(mbOkCancel, QStringLiteral("系统将保存本表格的打印比例、要显示的列和列宽、\n"
                                          "排序顺序等属性，供下次打印时调用。\n继续吗？")) != mrOk)
        return;
    QList<int> widths;
    // Widths of columns 1 to maxCol are stored in order, index 0 holding column 1.
    for (int c = 1; c <= m_sheet.maxCol(); ++c)
        widths.append(m_sheet.columnWidth(c));
    QString error;
    if (F1BookSettings().save(SheetTitle, m_sheet.viewScale, widths, &error))
        MsgBox(mbInformation, QStringLiteral("设置保存完毕。"));
    else
        MsgBox(mbError, error);
}
