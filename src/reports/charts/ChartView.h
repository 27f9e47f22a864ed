#pragma once

#include <QWidget>

class QChart;
class QChartView;

// A chart with its buttons: print, save as a picture (PNG) or as PDF. Shown beside the
// sheet or the preview of the report whose rows it draws.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of the chart.
    explicit ChartView(QChart *chart, QWidget *parent = nullptr);

    QChart *chart() const;
    // Writes the chart at its shown size (PNG at twice the pixels, PDF as vectors on an
    // A4 landscape page); false with the reason on failure.
    bool savePng(const QString &path, QString *error) const;
    bool savePdf(const QString &path, QString *error) const;

public slots:
    void btnPrintClick();
    void btnSaveClick();

private:
    QChartView *m_view;
};
