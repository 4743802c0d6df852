#pragma once
// A short, integrity-protected cipher for setting values under a fixed 64-bit
// key. Byte layout (files on devices depend on it): version 3, a flags byte,
// then the enciphered block: one random byte, the integrity field (16-bit
// checksum big-endian or 20-byte SHA-1, over the stored payload), the payload
// (qCompress output when compressed). Each block byte is XORed with a key byte
// and the previous enciphered byte. The text form is standard Base64.

#include <QByteArray>
#include <QString>
#include <QVector>

class ValueCipher
{
public:
    enum CipherCompression { Auto = 0, Always = 1, Never = 2 };
    enum CipherIntegrity { None = 0, Checksum = 1, Sha1 = 2 };
    enum CipherError { NoError = 0, NoKeySet = 1, WrongVersion = 2, IntegrityFailed = 3 };
    enum CipherFlags { CompressedFlag = 0x01, ChecksumFlag = 0x02, HashFlag = 0x04 };

    ValueCipher();
    explicit ValueCipher(quint64 key);

    quint64 key() const { return m_key; }
    // The eight key bytes, least significant first; empty without a key.
    const QVector<char> &keyParts() const { return m_keyParts; }
    int compressionMode() const { return m_compressionMode; }
    void setCompressionMode(CipherCompression mode) { m_compressionMode = mode; }
    int integrityMode() const { return m_integrityMode; }
    void setIntegrityMode(CipherIntegrity mode) { m_integrityMode = mode; }
    CipherError lastError() const { return static_cast<CipherError>(m_lastError); }

    // Cipher text of the bytes (or of the UTF-8 bytes of a text); empty without a key.
    QByteArray encrypt(const QByteArray &plain);
    QByteArray encrypt(const QString &plain);
    // Base64 form of encrypt(); empty when encryption yields nothing.
    QString encryptToText(const QString &plain);
    QString encryptToText(const QByteArray &plain);

    // Plain bytes of a cipher text (or of its Base64 form); empty on any error,
    // which lastError() then names (a text of 1 or 2 bytes leaves it unchanged).
    QByteArray decrypt(const QByteArray &cipher);
    QByteArray decrypt(const QString &cipherText);
    // decrypt() as a text of the UTF-8 plain bytes, embedded zeros kept.
    QString decryptToText(const QString &cipherText);
    QString decryptToText(const QByteArray &cipher);

    // True when the Base64 text is a cipher text as this cipher writes it
    // (version, and the flags of its modes) that deciphers intact under its
    // key. Writes no warning and leaves lastError() as it was.
    bool isCipherText(const QString &cipherText);

private:
    void splitKey();
    // The flag of the integrity field that this cipher writes.
    char integrityFlag() const;
    static void seedRandom();

    quint64 m_key = 0;
    QVector<char> m_keyParts;
    int m_compressionMode = Auto;
    int m_integrityMode = Checksum;
    int m_lastError = NoError;
};
