#include "pwhashcalculator.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <blake2.h>
#include <cstdio>
#include <vector>

const QString PwHashCalculator::s_Salt = QStringLiteral("Wd3#Lq8!xZ5$Rt0&Np7^Gk2*Hs9@Fv4");
const QString PwHashCalculator::s_EmptyPWExtension = QStringLiteral("Tm6&Yb1,Qe+4");
const QByteArray PwHashCalculator::s_MasterSecretKey = QByteArray::fromHex("3e71a9d04c5b8f26");

namespace {

std::function<QDate()> &todaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate today()
{
    const auto &source = todaySource();
    return source ? source() : QDate::currentDate();
}

} // namespace

quint32 shortKeyedHash(unsigned long number, const char *text, const unsigned char *key, size_t keyLength)
{
    // Sized to the whole text: a cut message would hash to another value.
    const int length = std::snprintf(nullptr, 0, "%lu|%s", number, text);
    if (length < 0)
        return 0;
    std::vector<char> message(static_cast<size_t>(length) + 1);
    std::snprintf(message.data(), message.size(), "%lu|%s", number, text);

    // The streaming calls: the one-shot blake2s() of libb2 0.98 takes its
    // arguments in another order than later releases.
    uint8_t digest[4] = {};
    blake2s_state state;
    if (blake2s_init_key(&state, sizeof digest, key, keyLength) != 0)
        return 0;
    blake2s_update(&state, reinterpret_cast<const uint8_t *>(message.data()), static_cast<size_t>(length));
    blake2s_final(&state, digest, sizeof digest);
    return quint32(digest[0]) | quint32(digest[1]) << 8 | quint32(digest[2]) << 16 | quint32(digest[3]) << 24;
}

QString PwHashCalculator::hash(const QString &password)
{
    QByteArray bytes = (password + s_Salt).toUtf8();
    for (int round = 0; round < 10000; ++round)
        bytes = QCryptographicHash::hash(bytes, QCryptographicHash::Keccak_256);
    return QString::fromLatin1(bytes.toHex());
}

QString PwHashCalculator::emptyPasswordHash(const QString &name)
{
    // Kept per name: the users page asks for every user each time it opens,
    // and one hash takes tens of milliseconds on the device.
    static QMutex lock;
    static QHash<QString, QString> known;
    QMutexLocker locker(&lock);
    auto it = known.constFind(name);
    if (it == known.constEnd())
        it = known.insert(name, hash(name + s_EmptyPWExtension));
    return it.value();
}

QString PwHashCalculator::defaultEmptyPasswordHash()
{
    return hash(s_EmptyPWExtension);
}

bool PwHashCalculator::hasPassword(const QString &name, const QString &storedHash)
{
    return storedHash.compare(emptyPasswordHash(name), Qt::CaseInsensitive) != 0;
}

bool PwHashCalculator::defaultHasPassword(const QString &storedHash)
{
    return storedHash.compare(defaultEmptyPasswordHash(), Qt::CaseInsensitive) != 0;
}

QString PwHashCalculator::dailyServiceCode(const QString &deviceNumber)
{
    // The device parses into a 32-bit long: keep that range on 64-bit hosts.
    bool ok = false;
    const int number = deviceNumber.toInt(&ok, 10);
    if (!ok || number < 0)
        return QString();
    // The C locale: QDate::toString would take the system locale's digits,
    // which are not 0 to 9 everywhere, and the code would differ by locale.
    const QByteArray date = QLocale::c().toString(today(), QStringLiteral("yyyy-MM-dd")).toLocal8Bit();
    const quint32 code = shortKeyedHash(static_cast<unsigned long>(number), date.constData(),
                                        reinterpret_cast<const unsigned char *>(s_MasterSecretKey.constData()),
                                        static_cast<size_t>(s_MasterSecretKey.size()));
    return QString::number(code);
}

void PwHashCalculator::setTodaySource(std::function<QDate()> source)
{
    todaySource() = std::move(source);
}
