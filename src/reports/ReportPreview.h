#pragma once

#include <QDialog>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class ReportLayout;

// The print preview of a printed report: the pages as they print, zoom, print, and save
// as .xlsx or PDF. Holds the layout while it is open; shown modally by the report centre.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(std::unique_ptr<ReportLayout> layout, const QString &title, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportLayout &layout() const { return *m_layout; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    int pageCount() const;

    void btnPrintClick();
    void btnSaveXlsClick();
    void btnSavePdfClick();
    // Writes .xlsx, or PDF when the name ends in ".pdf", and says how it went.
    bool saveToFile(const QString &path);
    QString proposedFileName(const QString &suffix) const;

private:
    void saveAs(const QString &caption, const QString &filter, const QString &suffix);

    std::unique_ptr<ReportLayout> m_layout;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
};
