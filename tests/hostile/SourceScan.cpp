/*
 * Blanks comments out of source text with a small character state machine, extracts double-quoted
 * literals with their line numbers by regular expression, and lists source files under a directory
 * as sorted relative paths.
 */
#include "SourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

namespace SourceScan {

QString withoutComments(const QString &src)
{
    QString out = src;
    // Str and Chr track quoted text, so a slash pair inside a literal such as "//" is not taken
    // for a comment start.
    enum { Code, Str, Chr, Line, Block } st = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i], n = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (st) {
        case Code:
            if (c == u'"') st = Str;
            else if (c == u'\'') st = Chr;
            else if (c == u'/' && n == u'/') { st = Line; out[i] = u' '; }
            else if (c == u'/' && n == u'*') { st = Block; out[i] = u' '; }
            break;
        case Str:
        case Chr:
            // A backslash skips the next character, so an escaped quote does not end the literal.
            if (c == u'\\') ++i;
            else if (c == (st == Str ? u'"' : u'\'')) st = Code;
            break;
        case Line:
            if (c == u'\n') st = Code; else out[i] = u' ';
            break;
        case Block:
            if (c == u'*' && n == u'/') { out[i] = out[i + 1] = u' '; ++i; st = Code; }
            else if (c != u'\n') out[i] = u' ';
            break;
        }
    }
    return out;
}

QList<Literal> literals(const QString &src)
{
    QList<Literal> out;
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    for (auto it = literal.globalMatch(src); it.hasNext();) {
        const auto m = it.next();
        out.append({int(src.left(m.capturedStart()).count(u'\n')) + 1, m.captured(1)});
    }
    return out;
}

QStringList sourceFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so the result does not depend on the directory iteration order.
    files.sort();
    return files;
}

} // namespace SourceScan
