#pragma once

#include <QDateEdit>

// The date field of bills and queries: shown and typed "yyyy-MM-dd", with a calendar.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
};
