#include "valuecipher.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QtEndian>

namespace {

constexpr char kVersion = 3;
constexpr int kDigestSize = 20;
// A setting is a short text: a payload that claims more is damaged or forged.
constexpr quint32 kMaxUncompressedSize = 1024 * 1024;

} // namespace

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
    m_keyParts.clear();
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = static_cast<char>((m_key >> (8 * i)) & 0xFF);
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
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= CompressedFlag;
        }
    }

    QByteArray integrity;
    if (m_integrityMode == Checksum) {
        flags |= ChecksumFlag;
        const quint16 sum = qChecksum(payload.constData(), static_cast<uint>(payload.size()));
        integrity.resize(2);
        qToBigEndian(sum, integrity.data());
    } else if (m_integrityMode == Sha1) {
        flags |= HashFlag;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    QByteArray block(1, static_cast<char>(qrand() & 0xFF));
QT_WARNING_POP
    block += integrity;
    block += payload;

    char last = 0;
    for (int p = 0; p < block.size(); ++p) {
        const char c = block[p] ^ m_keyParts[p % 8] ^ last;
        block[p] = c;
        last = c;
    }

    QByteArray result;
    result.reserve(block.size() + 2);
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
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher[0] != kVersion) {
        m_lastError = WrongVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const char flags = cipher[1];
    QByteArray block = cipher.mid(2);
    char last = 0;
    for (int p = 0; p < block.size(); ++p) {
        const char c = block[p];
        block[p] = c ^ last ^ m_keyParts[p % 8];
        last = c;
    }
    block.remove(0, 1);

    bool sound = true;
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

    if (flags & CompressedFlag) {
        // qUncompress allocates what the size prefix claims: check it first.
        if (block.size() >= 4 && qFromBigEndian<quint32>(block.constData()) > kMaxUncompressedSize) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        block = qUncompress(block);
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
