#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QVariant>

class QAbstractItemModel;
class QTableView;

// A drop-down over a list of records that shows several columns (names, codes) and
// stands for one key value (an ID). Pick-only by default; a combo that accepts typed
// values keeps the typed text as its value when it names no record.
class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    // The list: the model (e.g. a shared list of the data module), the field holding
    // the key, the field shown in the box, and the fields shown in the drop-down with
    // their titles. Fields are found by the model's horizontal header names.
    void setList(QAbstractItemModel *model, const QString &keyField, const QString &displayField,
                 const QList<QPair<QString, QString>> &columns);
    // Re-reads the list after its model was reopened, keeping the value.
    void reloadList();

    void setAcceptsTypedValues(bool on);
    bool acceptsTypedValues() const { return isEditable(); }

    // The key of the chosen record (invalid when nothing is chosen); with typed values
    // allowed, the typed text when it names no record.
    QVariant keyValue() const;
    void setKeyValue(const QVariant &key);
    // Another field of the chosen record; invalid when nothing is chosen.
    QVariant field(const QString &name) const;
    // The row of the record with that key, or -1.
    int rowOfKey(const QVariant &key) const;
    int fieldColumn(const QString &name) const;
    // The key of the record in that row of the list.
    QVariant keyOfRow(int row) const;

    QTableView *listView() const { return m_view; }

signals:
    // The value changed by the operator's choice or typing.
    void keyChanged(const QVariant &key);
    // Focus entered the combo (windows reload choices that depend on other fields).
    void entered();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showPopup() override;

private:
    QTableView *m_view;
    QString m_keyField;
    QString m_displayField;
    QList<QPair<QString, QString>> m_columns;
    bool m_setting = false;
};
