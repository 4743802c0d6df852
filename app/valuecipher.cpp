/*
 * Turns a setting into a short cipher text and back. encrypt() compresses the payload where the
 * mode asks for it or it saves space, puts a random byte and an integrity field in front and
 * chains the bytes by XOR. decrypt() undoes this in reverse order, led by the flags byte. The text
 * variants add UTF-8 and Base64, and isCipherText() makes a trial run of decrypt(). Both
 * directions need the key parts and share m_lastError, so read it before the next call.
 */
#include "valuecipher.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QtEndian>
#include <zlib.h>

namespace {

constexpr char kVersion = 3;
constexpr int kDigestSize = 20;
// A setting is a short text: a payload that claims more is damaged or forged.
constexpr quint32 kMaxUncompressedSize = 1024 * 1024;

// Undoes qCompress (a 4-byte big-endian size, then zlib data) into at most
// the claimed size. A setting is a short text: a claim above the bound, or
// more data than claimed, is damage or forgery, and false. qUncompress would
// allocate the claim and then keep doubling until any amount of data fits.
// Other damage gives "" as qUncompress does.
bool uncompress(QByteArray &data)
{
    // qCompress turns empty input into four zero bytes, so exactly that passes without a warning.
    if (data.size() <= 4) {
        if (data.size() < 4 || data != QByteArray(4, '\0'))
            qWarning("qUncompress: Input data is corrupted");
        data.clear();
        return true;
    }
    const quint32 claimed = qFromBigEndian<quint32>(data.constData());
    if (claimed > kMaxUncompressedSize)
        return false;
    // One byte more than claimed tells an exact fit from an overlong stream.
    QByteArray out(int(claimed) + 1, Qt::Uninitialized);
    uLongf length = uLongf(out.size());
    // The leading :: selects zlib's function; the plain name would find this one.
    const int result = ::uncompress(reinterpret_cast<Bytef *>(out.data()), &length,
                                    reinterpret_cast<const Bytef *>(data.constData()) + 4, uLong(data.size() - 4));
    // With a claim of 10 the buffer holds 11: a stream of 11 bytes ends with length 11, a longer
    // one runs out of room.
    if ((result == Z_OK && length > claimed) || result == Z_BUF_ERROR)
        return false;
    if (result != Z_OK) {
        qWarning("qUncompress: Input data is corrupted");
        data.clear();
        return true;
    }
    // A stream shorter than its claim is accepted; this drops the unfilled tail.
    out.resize(int(length));
    data = out;
    return true;
}

} // namespace

// Leaves m_keyParts empty, which encrypt() and decrypt() take as no key. m_key cannot tell them: a
// given key of 0 still makes eight parts.
ValueCipher::ValueCipher()
{
    seedRandom();
}

ValueCipher::ValueCipher(quint64 key)
    : m_key(key)
{
    splitKey();
    seedRandom();
}

void ValueCipher::splitKey()
{
    // Shifting makes the order independent of the machine: key 0x0102 gives 2, 1 and six zeros.
    m_keyParts.clear();
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = static_cast<char>((m_key >> (8 * i)) & 0xFF);
}

char ValueCipher::integrityFlag() const
{
    switch (m_integrityMode) {
    case Checksum:
        return ChecksumFlag;
    case Sha1:
        return HashFlag;
    default:
        return 0;
    }
}

void ValueCipher::seedRandom()
{
    // The random first byte only varies the cipher text; it needs no strength.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));
QT_WARNING_POP
}

QByteArray ValueCipher::encrypt(const QByteArray &plain)
{
    if (m_keyParts.isEmpty()) {
        qWarning() << "No key set.";
        m_lastError = NoKeySet;
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    if (m_compressionMode == Always) {
        payload = qCompress(payload, 9);
        flags |= CompressedFlag;
    } else if (m_compressionMode == Auto) {
        QByteArray compressed = qCompress(payload, 9);
        // The size prefix and zlib framing make many short texts grow; those, and ties, are stored
        // plain with the flag clear.
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= CompressedFlag;
        }
    }

    // The integrity field is computed after compression, so decrypt() can check the stored bytes
    // before it unpacks them.
    flags |= integrityFlag();
    QByteArray integrity;
    if (m_integrityMode == Checksum) {
        const quint16 sum = qChecksum(payload.constData(), static_cast<uint>(payload.size()));
        integrity.resize(2);
        qToBigEndian(sum, integrity.data());
    } else if (m_integrityMode == Sha1) {
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    QByteArray block(1, static_cast<char>(qrand() & 0xFF));
QT_WARNING_POP
    block += integrity;
    block += payload;

    // Each output byte feeds the next, so the random first byte alters all that follow. With key
    // parts 2 and 1, the bytes 0x10, 0x41 become 0x12, then 0x41 ^ 0x01 ^ 0x12 = 0x52.
    char last = 0;
    for (int p = 0; p < block.size(); ++p) {
        const char c = block[p] ^ m_keyParts[p % 8] ^ last;
        block[p] = c;
        last = c;
    }

    QByteArray result;
    result.reserve(block.size() + 2);
    // Version and flags stay unenciphered, as decrypt() reads them before it touches the block.
    result.append(kVersion);
    result.append(flags);
    result.append(block);
    m_lastError = NoError;
    return result;
}

QByteArray ValueCipher::encrypt(const QString &plain)
{
    return encrypt(plain.toUtf8());
}

QString ValueCipher::encryptToText(const QString &plain)
{
    const QByteArray cipher = encrypt(plain);
    if (cipher.isEmpty())
        return QString();
    return QString::fromLatin1(cipher.toBase64());
}

QString ValueCipher::encryptToText(const QByteArray &plain)
{
    return QString::fromLatin1(encrypt(plain).toBase64());
}

QByteArray ValueCipher::decrypt(const QByteArray &cipher)
{
    if (m_keyParts.isEmpty()) {
        qWarning() << "No key set.";
        m_lastError = NoKeySet;
        return QByteArray();
    }
    // Version, flags and random byte are the least that encrypt() writes, even for an empty text.
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher[0] != kVersion) {
        m_lastError = WrongVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    // The flags in the text decide, not the modes of this object, so texts written under other
    // modes can be read too.
    const char flags = cipher[1];
    QByteArray block = cipher.mid(2);
    char last = 0;
    for (int p = 0; p < block.size(); ++p) {
        // The enciphered byte must be kept before it is overwritten, since the next step needs it:
        // 0x52 ^ 0x12 ^ 0x01 gives 0x41 again.
        const char c = block[p];
        block[p] = c ^ last ^ m_keyParts[p % 8];
        last = c;
    }
    // The random byte goes only now, because it counts in the key position and starts the chain.
    block.remove(0, 1);

    bool sound = true;
    // If both flags are set, the checksum is used; with neither, the block passes unchecked.
    if (flags & ChecksumFlag) {
        if (block.size() < 2) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = qFromBigEndian<quint16>(block.constData());
        block.remove(0, 2);
        sound = qChecksum(block.constData(), static_cast<uint>(block.size())) == stored;
    } else if (flags & HashFlag) {
        if (block.size() < kDigestSize) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        const QByteArray digest = block.left(kDigestSize);
        block.remove(0, kDigestSize);
        sound = QCryptographicHash::hash(block, QCryptographicHash::Sha1) == digest;
    }
    if (!sound) {
        m_lastError = IntegrityFailed;
        return QByteArray();
    }

    if ((flags & CompressedFlag) && !uncompress(block)) {
        m_lastError = IntegrityFailed;
        return QByteArray();
    }
    m_lastError = NoError;
    return block;
}

QByteArray ValueCipher::decrypt(const QString &cipherText)
{
    return decrypt(QByteArray::fromBase64(cipherText.toLatin1()));
}

namespace {
// QString::fromUtf8(QByteArray) stops at the first zero byte; keep them all.
QString textOf(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8.constData(), utf8.size());
}
} // namespace

QString ValueCipher::decryptToText(const QString &cipherText)
{
    return textOf(decrypt(cipherText));
}

QString ValueCipher::decryptToText(const QByteArray &cipher)
{
    return textOf(decrypt(cipher));
}

bool ValueCipher::isCipherText(const QString &cipherText)
{
    const QByteArray cipher = QByteArray::fromBase64(cipherText.toLatin1());
    if (m_keyParts.isEmpty() || cipher.size() < 3 || cipher[0] != kVersion)
        return false;
    // Auto compresses only when that is shorter: either form is its own.
    const char flags = cipher[1];
    const bool compressed = flags & CompressedFlag;
    // With Checksum, flags 2 and 3 pass under Auto, only 3 under Always and only 2 under Never; an
    // extra bit fails.
    if ((flags & ~CompressedFlag) != integrityFlag() ||
        (m_compressionMode != Auto && compressed != (m_compressionMode == Always)))
        return false;
    const int lastError = m_lastError;
    // decrypt() sets m_lastError for 3 bytes or more, so after the size test above the result
    // belongs to this text.
    decrypt(cipher);
    const bool sound = m_lastError == NoError;
    m_lastError = lastError;
    return sound;
}
