/*
 * Pins the password hashes, the markers for "no password" and the daily service code to known
 * answers. The service code is checked in two steps: shortKeyedHash is called directly with
 * number, date text and key, then dailyServiceCode must give the same number as decimal text. Some
 * cases replace the calculator's date source or the default locale, which outlive the case that
 * set them, so cleanup() replaces both after each one. main() puts the locale into the environment
 * before the application object exists.
 */
#include "pwhashcalculator.h"

#include <QCryptographicHash>
#include <QTest>

class TestPwHashCalculator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        PwHashCalculator::setTodaySource({});
        QLocale::setDefault(QLocale::system());
    }

    void knownHashes()
    {
        // Values computed independently; stored settings depend on them.
        QCOMPARE(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Keccak_256).toHex(),
                 QByteArray("c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"));
        // The digest above tests Qt's own Keccak-256, the ones from here on what the class makes
        // of it. If only these fail, the change is in the class.
        QCOMPARE(PwHashCalculator::hash(QString()),
                 QStringLiteral("7d904743ab309e1c5c70cf9b40ac9c370fc74a6b0d32cc442589dff55154376e"));
        QCOMPARE(PwHashCalculator::defaultEmptyPasswordHash(),
                 QStringLiteral("dece7eee7c8c3c81b7dee2c9669b0f5edcf441d8293cacb1bed974c529b3a5ed"));
        QCOMPARE(PwHashCalculator::emptyPasswordHash(QStringLiteral("Standard")),
                 QStringLiteral("c960b942a92e0d090f25f3003ae5059b4ce5230f0cf0f57b2c4df40a761e942d"));
    }

    void noPasswordMarkers()
    {
        const QString marker = PwHashCalculator::emptyPasswordHash(QStringLiteral("Anna"));
        QVERIFY(marker != PwHashCalculator::emptyPasswordHash(QStringLiteral("Bert")));
        // Upper case on purpose: the hex digits of a stored marker must match in either case.
        QVERIFY(!PwHashCalculator::hasPassword(QStringLiteral("Anna"), marker.toUpper()));
        // A marker is bound to the name it was made from, so under another name it counts as a
        // password.
        QVERIFY(PwHashCalculator::hasPassword(QStringLiteral("Anne"), marker)); // renamed user
        QVERIFY(PwHashCalculator::hasPassword(QStringLiteral("Anna"), PwHashCalculator::hash(QStringLiteral("1234"))));
        QVERIFY(!PwHashCalculator::defaultHasPassword(PwHashCalculator::defaultEmptyPasswordHash().toUpper()));
        QVERIFY(PwHashCalculator::defaultHasPassword(marker));
    }

    void shortKeyedHashKnownAnswer()
    {
        const auto *key = reinterpret_cast<const unsigned char *>(PwHashCalculator::s_MasterSecretKey.constData());
        QCOMPARE(shortKeyedHash(4711, "2026-12-08", key, 8), quint32(1897441977));
        // Every key byte counts.
        QByteArray other = PwHashCalculator::s_MasterSecretKey;
        // Flips one bit in the last of the eight key bytes, the one a hash that reads too short a
        // key would miss.
        other[7] = char(other[7] ^ 1);
        QVERIFY(shortKeyedHash(4711, "2026-12-08", reinterpret_cast<const unsigned char *>(other.constData()), 8)
                != quint32(1897441977));
        // The whole text counts, however long (answer from an independent BLAKE2s).
        QCOMPARE(shortKeyedHash(4711, QByteArray(100, 'x').constData(), key, 8), quint32(2626592396));
    }

    void dailyServiceCode_data()
    {
        QTest::addColumn<QString>("deviceNumber");
        QTest::addColumn<bool>("hasCode");
        QTest::newRow("number") << "4711" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("largest signed 32-bit") << "2147483647" << true;
        // One above 2^31 - 1: refused although it would still fit an unsigned 32-bit number.
        QTest::newRow("beyond signed 32-bit") << "2147483648" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("letter") << "47a1" << false;
    }

    void dailyServiceCode()
    {
        QFETCH(QString, deviceNumber);
        QFETCH(bool, hasCode);
        PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 8); });
        const QString code = PwHashCalculator::dailyServiceCode(deviceNumber);
        QCOMPARE(!code.isEmpty(), hasCode);
        // The same answer as in shortKeyedHashKnownAnswer. The other accepted numbers are only
        // checked for having a code.
        if (deviceNumber == QLatin1String("4711"))
            QCOMPARE(code, QStringLiteral("1897441977"));
    }

    // Both the system locale (set in main) and the default locale write other
    // digits than 0 to 9; the date in the code must not follow them.
    void codeIgnoresTheLocale()
    {
        // Guards the case itself: if the system locale wrote plain digits, the comparison below
        // would prove nothing about it.
        QVERIFY(QLocale::system().zeroDigit() != QLatin1Char('0'));
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 8); });
        QCOMPARE(PwHashCalculator::dailyServiceCode(QStringLiteral("4711")), QStringLiteral("1897441977"));
    }

    void codeChangesWithTheDay()
    {
        PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 8); });
        const QString today = PwHashCalculator::dailyServiceCode(QStringLiteral("4711"));
        // Asked twice on one day, the code must stay the same; otherwise the difference checked
        // below could come from something other than the date.
        QCOMPARE(PwHashCalculator::dailyServiceCode(QStringLiteral("4711")), today);
        PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 9); });
        QVERIFY(PwHashCalculator::dailyServiceCode(QStringLiteral("4711")) != today);
    }
};

// Every case runs under a system locale with Arabic-Indic digits. Qt reads
// it from the environment once, at first use: set it before anything does.
int main(int argc, char *argv[])
{
    qputenv("LC_ALL", "ar_EG.UTF-8");
    QCoreApplication app(argc, argv);
    TestPwHashCalculator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_pwhashcalculator.moc"
