#pragma once

#include <QDate>
#include <QDateEdit>

// The date field of bills and queries: shown and typed "yyyy-MM-dd", with a calendar.
// Digits typed overwrite the date digit by digit (the dashes are stepped over), also
// over a selected part; a date that does not exist (2024-02-30) is refused with a message
// naming the field when the clerk leaves the field or presses Enter, and the previous
// date stays.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    // The field's name in messages; without it, the text of the label in front of the field.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const;

    // Takes what was typed: true when it is a date (now the field's date), false when it
    // was refused (the message has been shown, the previous date is back).
    bool commitTyped();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_caption;
    QDate m_kept; // the date before typing began
    bool m_typing = false;
    bool m_refusing = false;
};
