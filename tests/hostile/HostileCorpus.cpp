/*
 * Builds the values typed into each field. The fixed list of awkward inputs comes first. It is
 * followed by random mixtures of one to three pieces from a seeded generator, added until the
 * count is reached. valuesPerField reads the environment to pick how many values each field gets.
 */
#include "HostileCorpus.h"

#include <QRandomGenerator>
#include <cmath>

namespace HostileCorpus {

const QStringList &fixedValues()
{
    // Built once on first call and kept for the process, in a fixed order, so the first values
    // typed are always the same.
    static const QStringList fixed = {
        QString(), QStringLiteral(" "), QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""),
        QStringLiteral("`"), QStringLiteral("\\"), QStringLiteral("'; DROP TABLE BILLSELLP; --"),
        QStringLiteral("'); DELETE FROM STAFF; --"), QStringLiteral("\" OR \"\"=\""), QStringLiteral("' OR '1'='1"),
        QStringLiteral("1; UPDATE STAFF SET ROLE='ABCDEFGH'"), QStringLiteral("%"), QStringLiteral("_"),
        QStringLiteral("%%"), QStringLiteral("a%b_c"), QStringLiteral("[a-z]*"), QStringLiteral(":BILLNO"),
        QStringLiteral("?"), QStringLiteral("$1"), QStringLiteral("NULL"), QStringLiteral("null"),
        QString(10000, u'x'), QString(10000, u'砖'), QString(256, u'9'), QStringLiteral("NaN"), QStringLiteral("nan"),
        QStringLiteral("inf"), QStringLiteral("-inf"), QStringLiteral("Infinity"), QStringLiteral("1e30"),
        QStringLiteral("-1e30"), QStringLiteral("1e308"), QStringLiteral("1e309"), QStringLiteral("4.9e-324"),
        QStringLiteral("-0"), QStringLiteral("-0.0"), QStringLiteral("0"), QStringLiteral("0.00"),
        QStringLiteral("-1"), QStringLiteral("-999999999"), QStringLiteral("2147483648"),
        QStringLiteral("9223372036854775808"), QStringLiteral("99999999999999999999"), QStringLiteral("0x1F"),
        QStringLiteral("1,000.50"), QStringLiteral("1.2.3"), QStringLiteral("１２３"), QStringLiteral("٣"),
        QStringLiteral("2024-02-30"), QStringLiteral("2023-02-29"), QStringLiteral("2024-13-01"),
        QStringLiteral("0000-00-00"), QStringLiteral("9999-12-31"), QStringLiteral("1899-12-30"),
        QStringLiteral("2026-12-11T10:00:00.000"), QStringLiteral("24:61:61"), QStringLiteral("😀"),
        QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("🧱🔥"), QStringLiteral("𠀀𠮷𪚥"), QStringLiteral("陶瓷𠮷砖"),
        QStringLiteral("\u202Eabc"), QStringLiteral("\u200F\u200E"), QStringLiteral("\u200B"),
        QStringLiteral("\uFEFF"), QStringLiteral("e\u0301\u0301\u0301"), QStringLiteral("\t"),
        QStringLiteral("a\nb"), QStringLiteral("a\rb"), QString(QChar(0)), QStringLiteral("a\x01\x1b[31mb"),
        QStringLiteral("\x7f"), QString(QChar(0xD800)), QString(QChar(0xDFFF)) + u'x', QString(QChar(0xFFFF)),
        QStringLiteral("<script>alert(1)</script>"), QStringLiteral("&nbsp;"), QStringLiteral("%s%n%x"),
        QStringLiteral("../../etc/passwd"), QStringLiteral("C:\\CON"), QStringLiteral("   padded   "),
    };
    return fixed;
}

namespace {

QString piece(QRandomGenerator &rng)
{
    // Kept in its own static so the default case can draw from it without calling fixedValues
    // again.
    static const QStringList pool = fixedValues();
    // bounded(8) gives 0 to 7, so the fixed pool behind default is drawn two times in eight and
    // every other kind one time in eight.
    switch (rng.bounded(8)) {
    case 0: { // a number of any size and sign
        // The exponent runs from -6 to 39, because the upper bound is exclusive. The factor lies
        // in [-0.5, 0.5). For example, exponent 3 gives a value in [-500, 500). It is printed with
        // 1 to 19 significant digits.
        const double mag = std::pow(10.0, rng.bounded(-6, 40));
        return QString::number((rng.generateDouble() - 0.5) * mag, 'g', rng.bounded(1, 20));
    }
    case 1: // a date, valid or not
        // Year 0 to 9999 padded to four digits, month 0 to 14, day 0 to 34, so many results are
        // impossible dates, such as 0137-14-33.
        return QStringLiteral("%1-%2-%3").arg(rng.bounded(0, 10000), 4, 10, QChar(u'0')).arg(rng.bounded(0, 15), 2, 10, QChar(u'0')).arg(rng.bounded(0, 35), 2, 10, QChar(u'0'));
    case 2: { // rare characters: emoji and CJK extension B need surrogate pairs
        // Both ranges lie above U+FFFF, so fromUcs4 yields two QChars, a high and a low surrogate.
        const char32_t cp = rng.bounded(2) ? char32_t(0x1F300 + rng.bounded(0x300)) : char32_t(0x20000 + rng.bounded(0xA6D0));
        return QString::fromUcs4(&cp, 1);
    }
    case 3: // control and direction characters
        // Half the time a C0 control code 0 to 31, NUL included; otherwise a code from U+200B up
        // to U+203F.
        return QString(QChar(rng.bounded(2) ? rng.bounded(0, 32) : 0x200B + rng.bounded(0, 0x35)));
    case 4: { // printable ASCII, quotes and wildcards included
        QString s;
        for (int i = rng.bounded(1, 12); i > 0; --i)
            s += QChar(rng.bounded(32, 127));
        return s;
    }
    case 5: { // common CJK
        QString s;
        // One to five characters from U+4E00 to U+9FA5.
        for (int i = rng.bounded(1, 6); i > 0; --i)
            s += QChar(rng.bounded(0x4E00, 0x9FA6));
        return s;
    }
    default:
        return pool.at(rng.bounded(int(pool.size())));
    }
}

} // namespace

QStringList values(int count, quint32 seed)
{
    // With a count below the fixed list's size, mid returns only the first count fixed values and
    // no random ones.
    QStringList out = fixedValues();
    // The same seed gives the same generator sequence, so each run types the same mixtures.
    QRandomGenerator rng(seed);
    while (out.size() < count) {
        QString v;
        for (int n = rng.bounded(1, 4); n > 0; --n)
            v += piece(rng);
        out << v;
    }
    return out.mid(0, count);
}

int valuesPerField()
{
    bool ok = false;
    // ok stays false when the variable is unset or not a whole number. A zero or negative value
    // also falls back to the defaults below.
    const int n = qEnvironmentVariableIntValue("KB_HOSTILE_VALUES", &ok);
    if (ok && n > 0)
        return n;
    // The everyday suite types a sample; the long run of scripts/reliability the thousand.
    return qEnvironmentVariable("KB_RELIABILITY") == QLatin1String("heavy") ? 1000 : 50;
}

} // namespace HostileCorpus
