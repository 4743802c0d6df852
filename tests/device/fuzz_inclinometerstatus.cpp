// Evaluates arbitrary bytes as an inclinometer log: whatever the service or a
// damaged card left there, the status is one word and five counts, and the
// counts agree with each other.
#include "inclinometerlog.h"

#include <QBuffer>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer log(&bytes);
    log.open(QIODevice::ReadOnly);
    const QString status = inclinometerLogStatus(log);
    static const QRegularExpression form(QStringLiteral("^(OK|Prüfen) \\((\\d+), (\\d+), (\\d+), (\\d+), (\\d+)\\)$"));
    const QRegularExpressionMatch match = form.match(status);
    if (!match.hasMatch())
        std::abort();
    const int lines = match.captured(2).toInt();
    const int ls = match.captured(3).toInt();
    const int ls10 = match.captured(4).toInt();
    const int lz = match.captured(5).toInt();
    const int lz60 = match.captured(6).toInt();
    // Sub-counts never exceed what they count within; no line is both kinds
    // more often than there are lines.
    if (ls10 > ls || lz60 > lz || ls > lines || lz > lines)
        std::abort();
    return 0;
}
