// The viewer's fill over rows, fields and titles read from the fuzzer's bytes: any
// widths, tags, formats, values (NaN, infinities, huge numbers, long and odd text) and
// any saved column widths must lay out without a crash and inside the sheet's limits.
#include "Rows.h"
#include "Sheet.h"
#include "SheetFill.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the input front to back; past the end every read gives zero.
struct Input {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    int small(int limit) { return byte() % limit; }
    double number()
    {
        double d = 0;
        if (n >= sizeof d) {
            std::memcpy(&d, p, sizeof d);
            p += sizeof d;
            n -= sizeof d;
        }
        return d;
    }
    QString text()
    {
        const size_t len = std::min<size_t>(byte(), n) & ~size_t(1);
        const QString t = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), qsizetype(len / 2));
        p += len;
        n -= len;
        return t;
    }
};

const char *const kFormats[] = {"", "#,##0.00", "0", "0.000", "yyyy-mm-dd", "#,##0", "0%", "@"};
const int kTags[] = {0, TagAverage, TagSum, TagBlankRepeats, 1, -1};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    RowList rows;
    const int fields = in.small(9); // none at all is the "no content" case
    for (int f = 0; f < fields; ++f) {
        RowField &fld = rows.addField(QStringLiteral("F%1").arg(f), in.text(), int(int8_t(in.byte())), in.byte() & 1,
                                      kTags[in.small(6)]);
        const uint8_t fmt = in.byte();
        fld.format = fmt < 200 ? QString::fromLatin1(kFormats[fmt % 8]) : in.text();
        fld.visible = in.byte() != 7;
        fld.alignment = (in.byte() & 1) ? Qt::AlignRight : Qt::AlignLeft;
    }
    const int rowCount = in.small(40);
    for (int r = 0; r < rowCount; ++r) {
        QVariantList values;
        for (int f = 0; f < fields; ++f) {
            switch (in.small(4)) {
            case 0: values << in.number(); break;
            case 1: values << in.text(); break;
            case 2: values << int(int16_t(in.byte() << 8 | in.byte())); break;
            default: values << QVariant(); break;
            }
        }
        rows.addRow(values);
    }
    F1BookInputs inputs;
    inputs.SheetTitle = in.text();
    inputs.SubTitle = in.text();
    inputs.SubTitle2 = (in.byte() & 1) ? in.text() : QString();
    inputs.BottomLine = in.text();
    inputs.BottomLine2 = in.text();
    inputs.Rows = &rows;
    inputs.ShowHeaderRow = in.byte() & 1;
    inputs.RowHeight = int(int8_t(in.byte())) * 20;
    inputs.FontSize = 1 + in.small(72);
    inputs.StartRow = in.small(12);
    F1BookSettings::Entry saved;
    const bool withSaved = in.byte() & 1;
    for (int k = in.small(6); k > 0; --k)
        saved.widths.insert(int(int8_t(in.byte())), int(int16_t(in.byte() << 8 | in.byte())));
    saved.printScale = int(int16_t(in.byte() << 8 | in.byte()));

    Sheet sheet;
    SheetFill::prepare(sheet, inputs);
    const FillResult res = SheetFill::fill(sheet, inputs, withSaved ? &saved : nullptr, in.byte() & 1);
    if (res.filled) {
        if (res.lastDataRow < res.firstDataRow - 1 || res.marginCol != res.lastFieldCol + 1)
            std::abort();
        for (int r = 1; r <= sheet.maxRow(); ++r)
            for (int c = 1; c <= sheet.maxCol(); ++c)
                sheet.text(r, c); // formulas recalculated and shown
    }
    return 0;
}
