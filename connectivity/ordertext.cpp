#include "ordertext.h"

#include <QTextCodec>

#include <cstring>

namespace vyx::orders {

namespace {

enum class Utf8 { Valid, CutAtEnd, Invalid };

// Length of the sequence that `lead` opens, 0 for a byte that opens none.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the byte at position `i` (from 1) of a sequence opened by `lead`
// may stand there: continuation bytes, without overlong forms, surrogates or
// code points above U+10FFFF.
bool continues(unsigned char lead, int i, unsigned char byte)
{
    if ((byte & 0xC0) != 0x80)
        return false;
    if (i != 1)
        return true;
    switch (lead) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
    }
}

// Checks `bytes`; for a sequence cut at the end, `validLength` is where it
// begins.
Utf8 checkUtf8(const char *bytes, size_t length, size_t &validLength)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    size_t pos = 0;
    while (pos < length) {
        const int n = sequenceLength(p[pos]);
        if (n == 0)
            return Utf8::Invalid;
        for (int i = 1; i < n; ++i) {
            if (pos + i == length) {
                validLength = pos;
                return Utf8::CutAtEnd;
            }
            if (!continues(p[pos], i, p[pos + i]))
                return Utf8::Invalid;
        }
        pos += n;
    }
    validLength = length;
    return Utf8::Valid;
}

bool allowedInXml(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r';
    return u != 0xFFFE && u != 0xFFFF;
}

QString decode(const char *bytes, size_t length)
{
    size_t validLength = 0;
    QString text;
    if (checkUtf8(bytes, length, validLength) == Utf8::Invalid) {
        text = QString::fromLatin1(bytes, int(length));
    } else {
        // A byte-order mark is a character like any other here: dropped
        // only at the start, as QString::fromUtf8 does, a text read back
        // from the results file would differ from the one written.
        QTextCodec::ConverterState keepMark(QTextCodec::IgnoreHeader);
        text = QTextCodec::codecForMib(106)->toUnicode(bytes, int(validLength), &keepMark);
    }
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (allowedInXml(c))
            kept.append(c);
    return kept;
}

} // namespace

QString orderText(const char *bytes)
{
    return bytes ? decode(bytes, std::strlen(bytes)) : QString();
}

QString orderText(const std::string &bytes)
{
    return orderText(bytes.c_str());
}

std::string orderTextUtf8(const char *bytes)
{
    return orderText(bytes).toStdString();
}

std::string orderTextUtf8(const std::string &bytes)
{
    return orderTextUtf8(bytes.c_str());
}

} // namespace vyx::orders
