#include "WorkerLog.h"

#include <QByteArray>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

QString flat(QString s)
{
    s.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return s;
}

} // namespace

WorkerLog::WorkerLog(const QString &file)
{
    m_fd = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw std::runtime_error("cannot open the worker log");
}

WorkerLog::~WorkerLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WorkerLog::begin(int seq, const QString &kind, const QString &intent)
{
    write(QStringLiteral("B\t%1\t%2\t%3").arg(seq).arg(kind, flat(intent)));
    m_since.start();
}

void WorkerLog::end(int seq, const QString &kind, const QString &status, const QString &facts, const QString &text)
{
    const QString ms = QStringLiteral("ms=%1").arg(m_since.isValid() ? m_since.elapsed() : 0);
    const QString all = facts.isEmpty() ? ms : facts + u';' + ms;
    write(QStringLiteral("E\t%1\t%2\t%3\t%4\t%5").arg(seq).arg(kind, status, flat(all), flat(text)));
}

void WorkerLog::note(const QString &text)
{
    write(QStringLiteral("N\t%1").arg(flat(text)));
}

void WorkerLog::write(const QString &line)
{
    // Injected write faults hit this file too: a failed or short write is simply tried
    // again, the record must not be lost. One write() per line keeps lines whole.
    // The closing "." tells a whole line from one a failed write cut short.
    const QByteArray bytes = (line + QStringLiteral("\t.\n")).toUtf8();
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
        if (n == bytes.size()) {
            while (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
            }
            return;
        }
        if (n > 0) {
            // A torn line would be misread: end it and write the whole line again.
            while (::write(m_fd, "\n", 1) != 1) {
            }
        }
    }
    throw std::runtime_error("cannot write the worker log");
}
