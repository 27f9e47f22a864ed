#pragma once

#include "GridDelegate.h"

class BillGrid;

// Creates the window's editors and writes their values through the line model.
class BillGridDelegate : public GridDelegate
{
    Q_OBJECT
public:
    explicit BillGridDelegate(BillGrid *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // False when the last value written was refused.
    bool lastAccepted() const { return m_accepted; }

private:
    BillGrid *m_grid;
    mutable bool m_accepted = true;
};
