// Capitals of any double: either the documented refusal or a text that ends in "整",
// made of capital digits and place names, with the yuan part a prefix of it.
#include "Capitals.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    double amount = 0;
    if (size >= sizeof amount) {
        std::memcpy(&amount, data, sizeof amount);
    } else {
        // Short inputs read as typed text, the way an amount reaches the program.
        bool ok = false;
        amount = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)).toDouble(&ok);
    }
    QString text;
    try {
        text = AmountInCapitals(amount);
    } catch (const std::invalid_argument &) {
        if (std::isfinite(amount) && std::fabs(amount) < 1e13)
            std::abort(); // a plain amount must not be refused
        return 0;
    }
    static const QString allowed = QStringLiteral("零壹贰叁肆伍陆柒捌玖分角元拾佰仟万亿负整");
    if (!text.endsWith(u'整') || !text.contains(u'分'))
        std::abort();
    for (const QChar c : text)
        if (!allowed.contains(c))
            std::abort();
    if (text.startsWith(u'负') ? !(amount < 0) : amount <= -0.01)
        std::abort();
    const QString yuan = AmountInCapitalsYuan(amount);
    if (yuan != QStringLiteral("零") && !text.startsWith(yuan))
        std::abort();
    return 0;
}
