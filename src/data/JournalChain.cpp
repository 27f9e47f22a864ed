/*
 * Hashes one journal row by appending each field to a reused buffer as its decimal byte length, a
 * colon and its bytes, then the previous hash the same way. The buffer is run through libsodium's
 * SHA-256, and the digest is written as lower-case hex into a member array.
 */
#include "JournalChain.h"

#include "DbError.h"

#include <charconv>
#include <sodium.h>

namespace JournalChain {

Hasher::Hasher()
{
    // Initialised once per process; if libsodium fails, every later construction throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("无法初始化加密库 libsodium"));
    m_data.reserve(512);
}

void Hasher::field(QByteArrayView text)
{
    char digits[24];
    // A field "abc" becomes "3:abc", an empty one "0:".
    const auto end = std::to_chars(digits, digits + sizeof digits, text.size()).ptr;
    m_data.append(digits, end - digits);
    m_data.append(':');
    m_data.append(text);
}

QByteArrayView Hasher::hash(const Fields &fields, QByteArrayView previous)
{
    // resize(0) keeps the buffer's capacity, so rows of similar size reuse it without
    // reallocating.
    m_data.resize(0); // keeps the buffer
    for (const QByteArrayView &f : fields)
        field(f);
    field(previous);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(m_data.constData()),
                       static_cast<unsigned long long>(m_data.size()));
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof digest; ++i) {
        m_hex[2 * i] = hex[digest[i] >> 4];
        // High nibble first, so byte 0x3f gives "3f"; the 32 bytes fill the 64 characters.
        m_hex[2 * i + 1] = hex[digest[i] & 15];
    }
    // The view points into m_hex, which the next call overwrites.
    return QByteArrayView(m_hex.data(), kHexSize);
}

} // namespace JournalChain
