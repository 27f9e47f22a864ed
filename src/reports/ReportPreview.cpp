/*
 * Shows a report layout in a maximised dialog with a live preview and buttons to print, zoom and
 * save. The constructor sets the preview's own printer from the report's page size and
 * orientation. Whenever the preview asks for pages, the whole report is drawn again through
 * BandReport::print. Printing uses a separate printer chosen in a print dialog, so choices made
 * there leave the preview untouched. Saving proposes a file named after the window title in the
 * last save folder and adds the suffix if the name lacks it. saveToFile then writes PDF or .xlsx
 * and reports the result in a message box.
 */
#include "ReportPreview.h"

#include "MsgBox.h"
#include "ReportLayout.h"
#include "SheetFiles.h"
#include "frmF1Book.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

ReportPreview::ReportPreview(std::unique_ptr<ReportLayout> layout, const QString &title, QWidget *parent)
    : QDialog(parent), m_layout(std::move(layout)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    const BandReport &r = m_layout->report();
    m_printer->setPageSize(r.pageSize);
    m_printer->setPageOrientation(r.orientation);
    m_printer->setDocName(title);

    auto *bar = new QHBoxLayout;
    // Makes each toolbar button in turn. autoDefault is off so that a focused button does not
    // become the dialog's default button.
    auto button = [&](const char *name, const QString &text, auto handler) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    button("btnPrint", QStringLiteral("打印"), &ReportPreview::btnPrintClick);
    button("btnSaveXls", QStringLiteral("存为Excel"), &ReportPreview::btnSaveXlsClick);
    button("btnSavePdf", QStringLiteral("存为PDF"), &ReportPreview::btnSavePdfClick);
    bar->addSpacing(12);
    // The preview is created here so that the zoom handlers and the paintRequested connection have
    // a widget to use. It is placed below the bar later.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("pvReport"));
    button("btnZoomIn", QStringLiteral("放大"), [this] { m_preview->zoomIn(); });
    button("btnZoomOut", QStringLiteral("缩小"), [this] { m_preview->zoomOut(); });
    button("btnFitWidth", QStringLiteral("适合宽度"), [this] { m_preview->fitToWidth(); });
    bar->addStretch(1);
    // Close accepts the dialog, and Escape is bound to the same button.
    auto *close = button("btnClose", QStringLiteral("关闭"), &QDialog::accept);
    close->setShortcut(Qt::Key_Escape);

    // Each preview refresh draws the whole report again onto the preview's printer.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { m_layout->report().print(p); });
    auto *root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(m_preview, 1);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    // Forces a fresh render, so the count matches the current layout rather than an earlier paint.
    m_preview->updatePreview();
    return m_preview->pageCount();
}

void ReportPreview::btnPrintClick()
{
    // A new printer for each print, set to the report's page size and orientation; print() sets
    // these again, along with the margins.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_layout->report().pageSize);
    printer.setPageOrientation(m_layout->report().orientation);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_layout->report().print(&printer);
}

QString ReportPreview::proposedFileName(const QString &suffix) const
{
    return SheetFiles::cleanFileName(windowTitle()) + suffix;
}

void ReportPreview::saveAs(const QString &caption, const QString &filter, const QString &suffix)
{
    // The suggested path is the last save folder plus the window title, cleaned for use as a file
    // name, plus the suffix.
    QString path = QFileDialog::getSaveFileName(this, caption, QDir(TfrmF1Book::saveFolder()).filePath(proposedFileName(suffix)),
                                                filter);
    if (path.isEmpty())
        return;
    // The comparison ignores case, so a name already ending in ".PDF" gets no second suffix.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    saveToFile(path);
}

void ReportPreview::btnSaveXlsClick()
{
    saveAs(QStringLiteral("另存为Excel格式文件："), QStringLiteral("Excel文件格式(*.xlsx)"), QStringLiteral(".xlsx"));
}

void ReportPreview::btnSavePdfClick()
{
    saveAs(QStringLiteral("另存为PDF文件："), QStringLiteral("PDF文件(*.pdf)"), QStringLiteral(".pdf"));
}

bool ReportPreview::saveToFile(const QString &path)
{
    QString error;
    const BandReport &r = m_layout->report();
    // Any path that does not end in ".pdf" is written as .xlsx.
    const bool ok = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? r.savePdf(path, &error) : r.saveXlsx(path, &error);
    if (ok) {
        // Only a successful save records its folder under F1Book/LastSaveFolder.
        QSettings().setValue(QStringLiteral("F1Book/LastSaveFolder"), QFileInfo(path).absolutePath());
        MsgBox(mbInformation, QStringLiteral("文件已成功保存。"));
    } else {
        MsgBox(mbError, error);
    }
    return ok;
}
