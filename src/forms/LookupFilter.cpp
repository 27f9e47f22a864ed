/*
 * Ranks a list's rows against typed text without reading the model on each keystroke. build reads
 * the trimmed, case-folded code, pinyin, name and any extra fields of every row once, finding
 * columns by header name; a missing column yields empty text. match sorts rows into six buckets,
 * best first, and concatenates them, so rows of equal rank stay in list order.
 */
#include "LookupFilter.h"

#include <QAbstractItemModel>
#include <array>

namespace {

int columnOf(const QAbstractItemModel *list, const QString &field)
{
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString textAt(const QAbstractItemModel *list, int row, int column)
{
    return column < 0 ? QString() : list->index(row, column).data(Qt::EditRole).toString().trimmed().toCaseFolded();
}

} // namespace

void LookupFilter::build(const QAbstractItemModel *list, const QStringList &moreFields)
{
    m_rows.clear();
    if (!list)
        return;
    const int code = columnOf(list, QStringLiteral("NUMCODE"));
    const int pinyin = columnOf(list, QStringLiteral("PYCODE"));
    const int name = columnOf(list, QStringLiteral("NAME"));
    QList<int> more;
    for (const QString &f : moreFields) {
        const int c = columnOf(list, f);
        // Unknown fields and fields already searched as code, pinyin or name are skipped, so no
        // column is appended twice.
        if (c >= 0 && c != code && c != pinyin && c != name && !more.contains(c))
            more << c;
    }
    const int n = list->rowCount();
    m_rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        // Empty texts of missing columns never match, since empty typed text returns before any
        // comparison.
        Row row{textAt(list, r, code), textAt(list, r, pinyin), textAt(list, r, name), {}};
        for (const int c : more) {
            row.other += textAt(list, r, c);
            row.other += QChar(0x1F); // a unit separator: no match spans two fields
        }
        m_rows.push_back(std::move(row));
    }
}

QList<int> LookupFilter::match(const QString &typed) const
{
    const QString text = typed.trimmed().toCaseFolded();
    QList<int> out;
    out.reserve(qsizetype(m_rows.size()));
    // Empty text returns every row in list order.
    if (text.isEmpty()) {
        for (int r = 0; r < int(m_rows.size()); ++r)
            out << r;
        return out;
    }
    constexpr int kRanks = 6;
    std::array<QList<int>, kRanks> byRank;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const Row &row = m_rows[size_t(r)];
        int rank = -1;
        // The first test that holds sets the rank: typed "ab" against code "ab12" and name "abc"
        // gives rank 1, not 3.
        if (row.code == text)
            rank = 0;
        else if (row.code.startsWith(text))
            rank = 1;
        else if (row.pinyin.startsWith(text))
            rank = 2;
        else if (row.name.startsWith(text))
            rank = 3;
        else if (row.pinyin.contains(text))
            rank = 4;
        else if (row.name.contains(text) || row.code.contains(text) || row.other.contains(text))
            rank = 5;
        if (rank >= 0)
            byRank[size_t(rank)] << r;
    }
    // Within each bucket rows were added in ascending order, so the concatenation keeps the list's
    // order for equal ranks.
    for (const QList<int> &rows : byRank)
        out += rows;
    return out;
}
