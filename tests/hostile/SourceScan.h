#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading the program's own source for the source searches: comments blanked out
// (newlines kept, so line numbers stay), string literals kept.
namespace SourceScan {

QString withoutComments(const QString &src);

struct Literal {
    int line;
    QString text;
};
// The string literals of a source text, in order.
QList<Literal> literals(const QString &src);

// Every .cpp and .h below root, as paths relative to it.
QStringList sourceFiles(const QString &root);

} // namespace SourceScan
