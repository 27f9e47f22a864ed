#pragma once

#include <QList>
#include <QtGlobal>

// An order-free fingerprint of a table's rows, to tell whether two databases hold the
// same rows: the row count, per column the sum of a 64-bit hash of every value, and the
// sum of a hash over each whole row (so two rows that trade values are noticed too).
// Values are given in their canonical form, whatever the engine stored: whole numbers as
// integers, floating numbers as doubles, text and dates as UTF-8 bytes, blobs as bytes.
class TableDigest
{
public:
    explicit TableDigest(int columns = 0);

    void addNull();
    void addInt(qint64 v);
    void addDouble(double v);
    void addText(const char *utf8, qsizetype size);
    void addBytes(const char *data, qsizetype size);
    // Closes the row; every column must have had its value.
    void endRow();

    qint64 rows() const { return m_rows; }
    int columns() const { return int(m_columns.size()); }

    // -1 when both hold the same rows; otherwise the first column whose values differ,
    // or columns() when only the pairing of values into rows does.
    int firstDifference(const TableDigest &other) const;
    bool operator==(const TableDigest &other) const { return firstDifference(other) < 0 && m_rows == other.m_rows; }

private:
    void add(quint64 valueHash);

    QList<quint64> m_columns;
    quint64 m_rowSum = 0;
    qint64 m_rows = 0;
    quint64 m_row = 0; // hash of the row so far
    int m_at = 0;      // column of the next value
};
