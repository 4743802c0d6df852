// Order texts come from the network manager as any bytes: whatever arrives,
// the text handed to views and results file is Unicode without the
// characters XML forbids, and valid UTF-8 without them passes unchanged.

#include "ordertext.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray zeroTerminated = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    const QString text = vyx::orders::orderText(zeroTerminated.constData());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            std::abort();
    }
    // Valid UTF-8 without forbidden characters is taken as it is.
    bool clean = true;
    for (char b : zeroTerminated)
        clean = clean && (uchar(b) >= 0x20 || b == '\t' || b == '\n' || b == '\r');
    const QByteArray utf8 = text.toUtf8();
    if (clean && QString::fromUtf8(zeroTerminated).toUtf8() == zeroTerminated && !zeroTerminated.contains("\xef\xbf\xbe")
        && !zeroTerminated.contains("\xef\xbf\xbf") && utf8 != zeroTerminated)
        std::abort();
    if (vyx::orders::orderText(utf8.constData()) != text)
        std::abort();
    return 0;
}
