#pragma once

#include <QDateEdit>

// The date field of bills and queries: shown and typed "yyyy-MM-dd", with a calendar.
class TDatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);
};
