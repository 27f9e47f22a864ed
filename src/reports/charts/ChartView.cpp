/*
 * Wraps a chart view in a widget with print and save buttons; all three outputs draw the same view
 * through its render call, so each shows the chart as laid out on screen. Printing asks for a
 * printer in landscape, and saving asks for a path and picks PNG or PDF from the chosen filter or
 * the typed suffix. Both file writers report failure as a message for the caller to show. The
 * local helper fits the shown chart into a page area without distorting it.
 */
#include "ChartView.h"

#include "MsgBox.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The chart drawn into a page: fitted inside the page's paint rectangle, kept in its
// proportions.
void paintChart(QChartView *view, QPainter &painter, const QRectF &page)
{
    // The view's on-screen size sets the proportions, e.g. a 760×430 view on a 2700×1900 page is
    // limited by width and drawn at 2700×1528, anchored at the page's top-left.
    const QSizeF shown = view->size();
    QSizeF fit = shown.scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.topLeft(), fit);
    // The source is the viewport rectangle, so only the chart scene is drawn and the view's frame
    // is left out.
    view->render(&painter, target, view->viewport()->rect());
}

} // namespace

// The chart view is a child of this widget, so it goes when the widget goes; the stretch factor 1
// in the layout gives it all the height the button row does not take.
ChartView::ChartView(QChart *chart, QWidget *parent) : QWidget(parent), m_view(new QChartView(chart, this))
{
    setObjectName(QStringLiteral("ChartView"));
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(480, 320);

    auto *print = new QPushButton(QStringLiteral("打印图表"), this);
    print->setObjectName(QStringLiteral("btnPrintChart"));
    auto *save = new QPushButton(QStringLiteral("保存图表"), this);
    save->setObjectName(QStringLiteral("btnSaveChart"));
    connect(print, &QPushButton::clicked, this, &ChartView::btnPrintClick);
    connect(save, &QPushButton::clicked, this, &ChartView::btnSaveClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
}

QChart *ChartView::chart() const
{
    return m_view->chart();
}

bool ChartView::savePng(const QString &path, QString *error) const
{
    // Twice the viewport's pixels, with the viewport rectangle rendered over the whole image,
    // doubles the scale for a sharper picture.
    QImage image(m_view->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // Anything the chart leaves transparent comes out white rather than see-through.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter lives in its own block so it ends before the image is saved.
        m_view->render(&painter, QRectF(QPointF(0, 0), image.size()), m_view->viewport()->rect());
    }
    if (image.save(path, "PNG"))
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path);
    return false;
}

bool ChartView::savePdf(const QString &path, QString *error) const
{
    // A QPdfWriter draws vectors; the page is fixed at A4 landscape with 10 mm margins, whatever
    // the printer settings.
    QPdfWriter pdf(path);
    pdf.setTitle(chart()->title());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path);
        return false;
    }
    // The writer's width and height are the area inside the margins in its own units, so the chart
    // is fitted to that from the origin.
    paintChart(m_view, painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
    painter.end();
    return true;
}

void ChartView::btnPrintClick()
{
    // Landscape is only the starting choice: the dialog can still change it before printing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(chart()->title());
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        MsgBox(mbError, QStringLiteral("打印机未能开始打印。"));
        return;
    }
    // With the printer's default (not full-page) painting, the painter's origin is already the
    // top-left of the paint rectangle, so the rectangle is moved to the origin before it is used
    // as the page.
    paintChart(m_view, painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                                    -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
}

void ChartView::btnSaveClick()
{
    const QString png = QStringLiteral("PNG图片(*.png)"), pdf = QStringLiteral("PDF文件(*.pdf)");
    QString filter = png;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is the chart's title with ".png" in the user's documents folder, or in
    // the home folder when none is known.
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存图表"),
                                                QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(chart()->title() + QStringLiteral(".png")),
                                                png + QStringLiteral(";;") + pdf, &filter);
    if (path.isEmpty())
        return;
    // A typed ".pdf" wins over the PNG filter: "x.pdf" saved under the PNG filter still becomes a
    // PDF.
    const bool asPdf = filter == pdf || path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const QString suffix = asPdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    // The suffix is added only when missing, so "图表" becomes "图表.png" and "图表.PNG" stays as it is.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    QString error;
    if (asPdf ? savePdf(path, &error) : savePng(path, &error))
        MsgBox(mbInformation, QStringLiteral("文件已成功保存。"));
    else
        MsgBox(mbError, error);
}
