#pragma once

#include "LoginContext.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVariantMap>
#include <QVector>

// The grading lines of one day and product as the keeper edits them: stored lines and at
// most one line being typed (new or changed), which the store writes when it is posted.
// A value typed into a count is checked at the cell and refused with the column's name.
class GradingLines : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GradingLines(QObject *parent = nullptr);

    static const QStringList &fields();
    static QString title(const QString &field);

    // Reads the lines of that day and product (none for an invalid product). Drops a line
    // being typed. Throws DbError.
    void open(const LoginContext &context, const QDate &day, const QVariant &invId);
    void reload();
    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }

    QVariant value(int row, const QString &field) const;
    int rowOfSno(int sno) const;
    int editRow() const { return m_editRow; }
    bool isTyping() const { return m_editRow >= 0; }
    bool isInserting() const { return m_inserting; }

    // Adds a new line (three counts 0) at the end and begins it; its number is the next
    // after the lines shown until the store numbers it.
    bool insertLine();
    // Writes the line being typed through the store; false when refused (message shown,
    // focusField emitted). A line left untouched since it was added is dropped instead.
    bool post();
    void cancel();
    // Deletes a stored line through the store (or drops the new one).
    bool deleteLine(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void focusField(int row, const QString &field);
    // Lines were written or deleted: the footers are stale.
    void stored(int sno);

private:
    LoginContext m_ctx;
    QDate m_day;
    QVariant m_invId;
    QVector<QVariantMap> m_rows;
    QVariantMap m_original;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_modified = false;
    bool m_editable = false;
};
