#pragma once

#include "Outcome.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

class BillLines;

enum class LineChange { Insert, Update, Delete };

// What a bill window does around its lines: the checks and defaults of a line, run by
// the line model at the moments a dataset would raise its events.
class BillLineEvents
{
public:
    virtual ~BillLineEvents() = default;
    // Before a line is added; false refuses it (the message is shown by the window).
    virtual bool lineBeforeInsert() = 0;
    virtual void lineNewRecord(int row) = 0;
    // Before a line is written; false refuses it and leaves it for correction.
    virtual bool lineBeforePost(int row) = 0;
    virtual void lineAfterPost(int row) = 0;
    virtual bool lineBeforeDelete(int row) = 0;
    virtual void lineCalcFields(int row) = 0;
    // A stored field of the line was changed by the operator or the window.
    virtual void lineFieldChanged(int row, const QString &field) = 0;
    // A value typed into a cell; returns the refusal text, empty when accepted (the
    // value may be normalised).
    virtual QString lineCheckValue(int row, const QString &field, QVariant &value) = 0;
    // Hands a line to the document's store: a new one (numbered by the store; the
    // outcome's line is its number), the stored fields of an edited one (sno as read),
    // or a deletion. A refusal is shown by the line model, with the focus on its field.
    virtual Outcome lineStore(LineChange change, int sno, const QVariantMap &values) = 0;
};

// The lines of one bill: the stored columns of the line table followed by computed
// fields, one model column per field. A line being edited or inserted is held here
// until posted (written to the table at once) or cancelled, as a dataset does.
class BillLines : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BillLines(BillLineEvents *events, QObject *parent = nullptr);

    // The line table and the computed fields that follow its columns.
    void setTable(const QString &table, const QStringList &computedFields);
    QString table() const { return m_table; }
    // Titles and display formats ("0.##", "#0.00##") of the fields the grid shows.
    void setTitle(const QString &field, const QString &title);
    void setFormat(const QString &field, const QString &mask);
    void setEditableFields(const QStringList &fields) { m_editable = fields; }
    bool isFieldEditable(const QString &field) const;

    // Reads the lines of a bill, ordered by SNO. Throws DbError.
    void open(const QSqlDatabase &db, const QString &billNo);
    void reload();
    QString billNo() const { return m_billNo; }
    QSqlDatabase database() const { return m_db; }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    int fieldIndex(const QString &field) const;
    QString fieldName(int column) const { return m_fields.value(column); }
    QStringList fields() const { return m_fields; }
    bool isStored(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    // The stored fields of a line by name, as they are handed to the store.
    QVariantMap storedValues(int row) const;
    QVariant value(int row, const QString &field) const;
    // Sets a field of a line; a stored field puts the line into edit first.
    void setValue(int row, const QString &field, const QVariant &value);
    // Sets a computed field without any event (the calc step uses it).
    void setComputed(int row, const QString &field, const QVariant &value);

    // Lines to point out (a warning the window keeps about them): shown tinted, with
    // the note as their tooltip. Replaced as a whole; cleared when a bill is opened.
    void setMarks(const QHash<int, QString> &notesByRow);
    QString mark(int row) const { return m_marks.value(row); }

    int editRow() const { return m_editRow; }
    bool isInserting() const { return m_inserting; }
    bool isEditingLine() const { return m_editRow >= 0; }
    // The line under edit has been changed since it was begun.
    bool lineModified() const { return m_modified; }

    // Adds a line at the end and begins it; false when refused.
    bool insertLine();
    // Writes the line under edit; false (message shown by the events) when refused. A
    // database refusal throws DbError and the line stays under edit.
    bool post();
    void cancel();
    // Deletes a posted line (or gives up a line being inserted); false when refused.
    bool deleteLine(int row);
    // The highest line number of the bill (posted lines and the one being inserted).
    int maxSno() const;
    int rowOfSno(int sno) const;

    // Model interface.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A check refused a line and asks the grid to show this field.
    void focusField(int row, const QString &field);

private:
    void beginLine(int row);
    void recalc(int row);

    BillLineEvents *m_events;
    QSqlDatabase m_db;
    QString m_table;
    QString m_billNo;
    QStringList m_fields;      // stored, then computed
    int m_storedCount = 0;
    QHash<QString, QString> m_titles;
    QHash<QString, QString> m_formats;
    QStringList m_editable;
    QVector<QVector<QVariant>> m_rows;
    QHash<int, QString> m_marks;
    QVector<QVariant> m_original;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_modified = false;
    bool m_readOnly = true;
    bool m_inEvent = false;
};
