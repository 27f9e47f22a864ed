#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

// How a journal row is hashed, shared by the writer and the check: the row's stored
// fields as UTF-8 text, each prefixed by its length (so no two different rows serialise
// alike whatever their text holds), then the previous row's hash; SHA-256 in lower-case
// hex. Works on bytes, so the check can hash what the engine hands over as it is.
namespace JournalChain {

// SEQ, LOGTIME ("yyyy-MM-dd HH:mm:ss"), STFID, STFNAME, WORKSTATION, DOCKIND, BILLNO,
// ACTION, DETAIL: the numbers as decimal text, a missing text as empty.
using Fields = std::array<QByteArrayView, 9>;
constexpr qsizetype kHexSize = 64;

class Hasher
{
public:
    Hasher();
    // The hex hash of one row after `previous` ("" for the first row). The view stays
    // valid until the next call.
    QByteArrayView hash(const Fields &fields, QByteArrayView previous);

private:
    void field(QByteArrayView text);

    QByteArray m_data;
    std::array<char, kHexSize> m_hex{};
};

} // namespace JournalChain
