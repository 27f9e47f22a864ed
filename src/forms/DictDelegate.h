#pragma once

#include <QPointer>
#include "GridDelegate.h"

// Editors of a dictionary grid: text no longer than its column, numbers and dates
// parsed with a refusal that names the column, drop-downs for lookup columns.
class DictDelegate : public GridDelegate
{
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The editor last opened, so that a confirm can write what is being typed.
    QWidget *openEditor() const { return m_openEditor; }

private:
    mutable bool m_refusing = false;
    mutable QPointer<QWidget> m_openEditor;
};
