// Figures of the report viewer: filling 20 000 rows x 15 columns with totals, writing
// them to .xlsx, and the memory of the open viewer. Prints them; not a test.
#include "BenchUtil.h"
#include "Rows.h"
#include "Sheet.h"
#include "SheetFiles.h"
#include "SheetFill.h"
#include "frmF1Book.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Returns the first number after key in /proc/self/status, or -1 if the file can't be opened or
// the key is missing. For "VmRSS:   123456 kB" it takes the text after the key, trims it to
// "123456 kB", splits at the space and returns 123456.
static long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Builds 15 fields: KIND, four text columns and ten numeric ones. Only N0 to N4 are tagged for
// sums, and odd-numbered numeric columns get the grouped format. KIND changes every 50 rows, so
// the blank-repeats tag has runs to act on.
static RowList makeRows(int rows)
{
    RowList r;
    r.addField("KIND", "类别", 8, false, TagBlankRepeats);
    for (int c = 0; c < 4; ++c)
        r.addField(QStringLiteral("T%1").arg(c), QStringLiteral("文字%1").arg(c), 10);
    for (int c = 0; c < 10; ++c)
        r.addField(QStringLiteral("N%1").arg(c), QStringLiteral("数量%1").arg(c), 8, true,
                   c < 5 ? TagSum : 0, c % 2 ? QStringLiteral("#,##0.00") : QStringLiteral("0.00"));
    r.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QVariantList v{QStringLiteral("类别%1").arg(i / 50)};
        for (int c = 0; c < 4; ++c)
            v.append(QStringLiteral("产品%1-%2").arg(i).arg(c));
        for (int c = 0; c < 10; ++c)
            v.append(i * 1.25 + c);
        r.addRow(v);
    }
    return r;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // fields must agree with the 15 fields makeRows adds. It is used only in the reference figure.
    const int n = 20000, fields = 15, runs = 5;
    const RowList rows = makeRows(n);
    // Resident memory once the rows exist, reported later as the baseline beside the peak.
    const long rssRows = statusKb("VmRSS:");

    F1BookInputs in;
    in.SheetTitle = QStringLiteral("基准报表");
    in.SubTitle = QStringLiteral("两万行");
    in.BottomLine = QStringLiteral("打印人：基准");
    in.Rows = &rows;
    Sheet sheet;
    FillResult r;
    const double fillMs = Bench::measure(runs, [&] {
        // The sheet is reset each run so every fill starts empty. The recalculation is part of the
        // timed work.
        sheet = Sheet();
        SheetFill::prepare(sheet, in);
        r = SheetFill::fill(sheet, in, nullptr);
        sheet.recalc();
    });
    Bench::Figure fill = Bench::Figure::plain(QStringLiteral("sheet fill, 20 000 rows x 15 columns with totals"), fillMs, 1000);
    // 20 000 rows times 15 columns times 0.5 ms gives a reference of 150 000 ms.
    fill.reference = n * fields * 0.5; // the old estimate: 0.0005 s per cell
    fill.referenceName = QStringLiteral("old estimate");
    fill.note = QStringLiteral("totals row %1, first sum %2").arg(r.totalsRow).arg(sheet.number(r.totalsRow, 7), 0, 'f', 2);
    Bench::report(fill);

    QTemporaryDir dir;
    QString error;
    bool ok = true;
    // ok is and-ed across runs, so one failed write keeps it false. Each run overwrites the same
    // file, and the size reported comes from the last run.
    const double xlsxMs = Bench::measure(runs, [&] { ok = SheetFiles::writeXlsx(sheet, dir.filePath("bench.xlsx"), &error) && ok; });
    Bench::Figure xlsx = Bench::Figure::plain(QStringLiteral("writing them to .xlsx"), xlsxMs, 2000);
    xlsx.note = ok ? QStringLiteral("%1 bytes").arg(QFile(dir.filePath("bench.xlsx")).size()) : QStringLiteral("FAILED: ") + error;
    Bench::report(xlsx);

    // The viewer as the user sees it: window shown, sheet filled, a screen painted.
    auto *viewer = new TfrmF1Book;
    // Copies the inputs into the viewer's F1BookInputs part. The rows pointer still refers to
    // rows, which lives until main returns.
    static_cast<F1BookInputs &>(*viewer) = in;
    viewer->resize(1280, 800);
    viewer->show();
    QElapsedTimer t;
    t.start();
    // A single timed fill, not a median.
    viewer->FillSheet();
    Bench::Figure view = Bench::Figure::plain(QStringLiteral("viewer fill with progress"), t.nsecsElapsed() / 1e6, 0);
    view.note = QStringLiteral("totals row %1").arg(viewer->fillResult().totalsRow);
    Bench::report(view);
    Bench::report(Bench::Figure::plain(QStringLiteral("one screen painted"), Bench::measure(runs, [&] { viewer->grab(); }), 0));
    // VmHWM is the process peak, so it includes the rows and the earlier fill and xlsx runs.
    // Dividing kB by 1024 gives MB.
    Bench::Figure mem = Bench::Figure::plain(QStringLiteral("memory of the open viewer (peak)"), statusKb("VmHWM:") / 1024.0, 300,
                                             QStringLiteral("MB"));
    mem.note = QStringLiteral("rows alone %1 MB, now %2 MB").arg(rssRows / 1024).arg(statusKb("VmRSS:") / 1024);
    Bench::report(mem);
    viewer->close();
    // The exit status reflects only the xlsx writes.
    return ok ? 0 : 1;
}
