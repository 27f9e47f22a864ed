#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The demo company could not be made as planned: a store refused a step, or the data
// folder is not one the demo may fill. The text names the step and the reason.
class DemoError : public std::exception
{
public:
    // Refused: the data folder already holds a company; nothing was written.
    enum class Kind { Failed, Refused };

    explicit DemoError(QString text, Kind kind = Kind::Failed)
        : m_text(std::move(text)), m_utf8(m_text.toUtf8()), m_kind(kind) {}
    const QString &text() const { return m_text; }
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
    Kind m_kind;
};
