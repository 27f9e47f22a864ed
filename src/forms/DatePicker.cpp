/*
 * A date editor set to yyyy-MM-dd, with a calendar popup, starting today.
 */
#include "DatePicker.h"

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setDate(QDate::currentDate());
}
