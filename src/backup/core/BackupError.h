#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Why a backup or a restore did not happen, in words for the operator.
class BackupError : public std::exception
{
public:
    explicit BackupError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
