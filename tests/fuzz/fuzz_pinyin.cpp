// Pinyin initials of any text, as UTF-16 and as raw GBK bytes: never a crash, and one
// initial or nothing per character.
#include "Pinyin.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    PinyinInitialsGbk(bytes);

    // Any UTF-16 sequence, unpaired surrogates included.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    const QString initials = PinyinInitials(text);
    if (initials.size() > text.size())
        std::abort();
    for (const QChar c : initials)
        if (!(c == u'*' || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            std::abort();
    PinyinInitials(QString::fromUtf8(bytes));
    return 0;
}
