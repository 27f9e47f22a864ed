#pragma once

#include <QHeaderView>

// The row-number header of a long grid. Qt sizes a header from the labels of its first
// and last hundred sections, each laid out as text; row numbers differ only in their
// digits, so the first and the last shown row stand for all of them.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
