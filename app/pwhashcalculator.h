#pragma once
// Password hashes of the device users, the markers for "no password" and the
// daily service code. Static members only.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

// The keyed hash under the daily service code: keyed BLAKE2s with a 4-byte
// digest over the text "<number>|<text>", read as a little-endian u32.
quint32 shortKeyedHash(unsigned long number, const char *text, const unsigned char *key, size_t keyLength);

class PwHashCalculator
{
public:
    PwHashCalculator() = delete;

    static const QString s_Salt;
    static const QString s_EmptyPWExtension;
    static const QByteArray s_MasterSecretKey;

    // 10000 rounds of Keccak-256 (the pre-standard one, not SHA3-256) over the
    // salted password; 64 lowercase hex digits. Stored hashes depend on it.
    static QString hash(const QString &password);

    // The hash that marks the user `name` as having no password (hashed once
    // per name and process).
    static QString emptyPasswordHash(const QString &name);
    // The hash that marks the default user as having no password.
    static QString defaultEmptyPasswordHash();

    // True when `storedHash` is not the user's no-password marker (any case).
    static bool hasPassword(const QString &name, const QString &storedHash);
    static bool defaultHasPassword(const QString &storedHash);

    // Today's service code for the device number (decimal text, signed 32-bit),
    // or "" when the number does not parse or is negative.
    static QString dailyServiceCode(const QString &deviceNumber);

    // Replaces the source of "today" (tests); an empty function restores the clock.
    static void setTodaySource(std::function<QDate()> source);
};
