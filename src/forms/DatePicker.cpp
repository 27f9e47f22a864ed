#include "DatePicker.h"

#include "MsgBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

bool isDashAt(int pos)
{
    return pos == 4 || pos == 7;
}

QString withoutColon(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text.remove(u'&').trimmed();
}

} // namespace

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(kFormat);
    setCalendarPopup(true);
    // The date is taken when typing ends, not at each digit: a half-typed date is no
    // date, and the field must not rewrite what is being typed.
    setKeyboardTracking(false);
    setDate(QDate::currentDate());
    // Never squeezed below a whole date: the text, the padding and the calendar button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    m_kept = date();
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_typing)
            m_kept = d;
    });
}

QString DatePicker::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    QWidget *parent = parentWidget();
    if (parent) {
        for (const QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == this)
                return withoutColon(label->text());
        // The label laid out just in front of the field.
        for (QLayout *layout : parent->findChildren<QLayout *>()) {
            const int at = layout->indexOf(const_cast<DatePicker *>(this));
            if (at > 0)
                if (auto *label = qobject_cast<QLabel *>(layout->itemAt(at - 1)->widget()))
                    return withoutColon(label->text());
        }
    }
    return accessibleName().isEmpty() ? QStringLiteral("日期") : accessibleName();
}

QValidator::State DatePicker::validate(QString &input, int &pos) const
{
    // A whole date that does not exist stays as typed, to be refused when the field is
    // left; QDateEdit would quietly turn it into another date.
    static const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (whole.match(input).hasMatch() && !QDate::fromString(input, kFormat).isValid())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DatePicker::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    m_kept = date();
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    if (!isReadOnly() && t.size() == 1 && t.at(0).isDigit() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit *edit = lineEdit();
        QString text = edit->text();
        if (text.size() != kFormat.size())
            text = date().toString(kFormat);
        int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        if (pos >= text.size())
            pos = 0; // the date is full: a new one begins
        if (isDashAt(pos))
            ++pos;
        text[pos] = t.at(0);
        ++pos;
        if (isDashAt(pos))
            ++pos;
        m_typing = true;
        // Unseen by QDateEdit's section handling, which would turn 2024-13 into 2024-12
        // as it is typed; the date is taken by commitTyped().
        const QSignalBlocker quiet(edit);
        edit->setText(text);
        edit->setCursorPosition(pos);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!commitTyped()) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    // A list or message over the field is not leaving it.
    if (event->reason() != Qt::PopupFocusReason && !m_refusing)
        commitTyped();
    QDateEdit::focusOutEvent(event);
}

bool DatePicker::commitTyped()
{
    if (!m_typing)
        return true;
    m_typing = false;
    const QString text = lineEdit()->text().trimmed();
    const QDate typed = QDate::fromString(text, kFormat);
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate()) {
        setDate(typed);
        m_kept = typed;
        return true;
    }
    const QDate kept = m_kept;
    m_refusing = true;
    MsgBox(mbError, QStringLiteral("%1：%2 不是有效的日期，仍用原来的日期 %3。").arg(caption(), text, kept.toString(kFormat)));
    m_refusing = false;
    setDate(kept);
    lineEdit()->setText(kept.toString(kFormat));
    return false;
}
