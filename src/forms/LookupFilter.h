#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;

// What a clerk types into a look-up, matched against a list's records: the code's
// beginning, the pinyin initials and any part of the name. Best matches first:
//   code is the text, code begins with it, pinyin code begins with it, name begins with it,
//   pinyin code contains it, any searched field contains it;
// records of equal rank keep the list's order. Case is ignored. The searched texts are
// read from the list once, so each keystroke only compares strings.
class LookupFilter
{
public:
    // Reads the fields NUMCODE (code), PYCODE (pinyin) and NAME from the list (those it
    // has, found by header name), plus any further fields given (searched anywhere).
    void build(const QAbstractItemModel *list, const QStringList &moreFields = {});
    void clear() { m_rows.clear(); }
    int size() const { return int(m_rows.size()); }

    // Rows of the list matching text, best first; every row for an empty text.
    QList<int> match(const QString &text) const;

private:
    struct Row {
        QString code;
        QString pinyin;
        QString name;
        QString other; // further fields, joined by a separator no one types
    };
    std::vector<Row> m_rows;
};
