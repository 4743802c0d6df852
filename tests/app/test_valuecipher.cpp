/*
 * Checks the cipher for stored settings and the EncryptedSetting built on it: against a separate
 * Python implementation, against a fixed byte layout, and with damaged, forged and foreign input.
 * The forging tests encrypt something first, then change single bytes and decrypt the result. An
 * empty result can mean a failure or an empty value, so the checks look at lastError() too. That
 * value survives some calls unchanged, so the order of calls within a test matters. Each test
 * creates its own ciphers and shares no state with the others.
 */
#include "debugcapture.h"
#include "encryptedsetting.h"
#include "settingscipher.h"
#include "valuecipher.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using vyx::test::kSettingsKey;
using vyx::test::settingsCipher;

namespace {

// Runs the independent codec over one request per line; one answer per line.
QStringList reference(const QStringList &requests)
{
    // Sends all requests to one process at once, which saves starting Python for each case.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {qEnvironmentVariable("VYX_SOURCE_DIR") + QStringLiteral("/tests/app/valuecipher_ref.py")});
    p.write(requests.join(QLatin1Char('\n')).toLatin1() + '\n');
    // Tells the script that no more input follows. A script that reads to the end of its input
    // would otherwise wait until the timeout.
    p.closeWriteChannel();
    // A failure comes back as a single line holding the error output, so the caller's comparison
    // of the number of answers fails.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("reference failed: ") + QString::fromLocal8Bit(p.readAllStandardError())};
    // Empty lines are dropped, so an empty text cannot be shown as one. It travels as "-" instead.
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestValueCipher : public QObject
{
    Q_OBJECT

private slots:
    // Both directions, over the 3x3 mode matrix and texts that matter.
    void crossChecksWithIndependentCodec()
    {
        const QString key = QString::number(kSettingsKey, 16);
        // An empty text, one with a two-byte UTF-8 character, one that compresses well, and one
        // with a zero inside. The last needs its length given, or it would end at the zero.
        const QByteArray texts[] = {QByteArray(), QByteArray("Werkstatt M\xc3\xbcller GmbH"), QByteArray(300, 'a'),
                                    QByteArray("a\0b", 3)};
        struct Case
        {
            int compression, integrity;
            QByteArray plain;
            QString ours;
        };
        QVector<Case> cases;
        QStringList requests;
        ValueCipher cipher(kSettingsKey);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 3; ++i) {
                for (const QByteArray &t : texts) {
                    cipher.setCompressionMode(static_cast<ValueCipher::CipherCompression>(c));
                    cipher.setIntegrityMode(static_cast<ValueCipher::CipherIntegrity>(i));
                    cases.append({c, i, t, cipher.encryptToText(t)});
                    const QString hex = t.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(t.toHex());
                    // Two requests for each case, so case n has its answers at 2n (our text,
                    // deciphered there) and 2n + 1 (a text enciphered there). 3 x 3 modes with 4
                    // texts make 36 cases and 72 requests.
                    requests << QStringLiteral("dec %1 %2").arg(key, cases.last().ours)
                             << QStringLiteral("enc %1 %2 %3 %4").arg(key).arg(c).arg(i).arg(hex);
                }
            }
        }
        const QStringList answers = reference(requests);
        QCOMPARE(answers.size(), requests.size());
        for (int n = 0; n < cases.size(); ++n) {
            const Case &k = cases[n];
            const QString label = QStringLiteral("c%1 i%2 len%3").arg(k.compression).arg(k.integrity).arg(k.plain.size());
            const QString hex = k.plain.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(k.plain.toHex());
            QVERIFY2(answers[2 * n] == hex, qPrintable(label));
            // Only the random byte differs: same compressed form, same length.
            QVERIFY2(answers[2 * n + 1].size() == k.ours.size(), qPrintable(label));
            // The cipher still has the modes of the last case, yet it reads texts of all modes:
            // decrypting goes by the flags in the text, not by the modes set.
            QVERIFY2(cipher.decrypt(answers[2 * n + 1]) == k.plain, qPrintable(label));
            QCOMPARE(cipher.lastError(), ValueCipher::NoError);
            QVERIFY2(cipher.decryptToText(answers[2 * n + 1]).toUtf8() == k.plain, qPrintable(label)); // zeros kept
        }
    }

    // Pins the layout of stored values, since files already written have to stay readable.
    void settingsModeLayout()
    {
        ValueCipher cipher = settingsCipher();
        const QByteArray empty = cipher.encrypt(QString());
        // 2 bytes for version and flags, 1 random byte, 20 bytes of SHA-1 and the 4 bytes that
        // qCompress gives for empty input: 27 in all.
        QCOMPARE(empty.size(), 27);
        QCOMPARE(empty[0], char(3));
        // The flags for compression (1) and hash (4) together.
        QCOMPARE(empty[1], char(5));
        const QString text = cipher.encryptToText(QString());
        // Base64 turns each 3 bytes into 4 characters: 27 / 3 * 4 = 36, without padding.
        QCOMPARE(text.size(), 36);
        QCOMPARE(cipher.decryptToText(text), QString());
        QCOMPARE(cipher.lastError(), ValueCipher::NoError);

        // The random first byte makes every text different.
        const QString a = cipher.encryptToText(QStringLiteral("secret"));
        const QString b = cipher.encryptToText(QStringLiteral("secret"));
        QVERIFY(a != b);
        QCOMPARE(cipher.decryptToText(a), QStringLiteral("secret"));
        QCOMPARE(cipher.decryptToText(b), QStringLiteral("secret"));
    }

    void everyTamperedByteFailsIntegrity()
    {
        ValueCipher cipher = settingsCipher();
        const QByteArray good = cipher.encrypt(QStringLiteral("info@werkstatt.example"));
        // Starts at 2 because the version and flag bytes in front are not covered by the hash.
        // Every byte after them is changed once, on a fresh copy.
        for (int p = 2; p < good.size(); ++p) {
            QByteArray bad = good;
            bad[p] = bad[p] ^ 0x5A;
            QVERIFY2(cipher.decrypt(bad).isEmpty(), qPrintable(QString::number(p)));
            QCOMPARE(cipher.lastError(), ValueCipher::IntegrityFailed);
        }
    }

    void rejectsForeignInput()
    {
        ValueCipher cipher = settingsCipher();
        // Not a cipher text: a plain value an older version stored.
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // The eight letters are valid Base64 and decode to six bytes. The first is 0x31 and not
        // the version 3, so the text is rejected there.
        QCOMPARE(cipher.decryptToText(QStringLiteral("MeinWLAN")), QString());
        QCOMPARE(cipher.lastError(), ValueCipher::WrongVersion);

        // One or two bytes: empty, the last error stays as it was.
        QCOMPARE(cipher.decrypt(QByteArray("\x03\x05", 2)), QByteArray());
        // Left over from the plain value above. Input this short returns before an error is set,
        // so lastError() says nothing about it.
        QCOMPARE(cipher.lastError(), ValueCipher::WrongVersion);
        QCOMPARE(cipher.decrypt(QByteArray("\x03", 1)), QByteArray());

        // Integrity field cut short.
        QCOMPARE(cipher.decrypt(QByteArray("\x03\x04\x11\x22", 4)), QByteArray());
        QCOMPARE(cipher.lastError(), ValueCipher::IntegrityFailed);

        // A cipher without a key refuses both directions with a warning. Each ignoreMessage covers
        // one warning and fails the test if it does not come, so it is repeated before each call.
        ValueCipher keyless;
        QTest::ignoreMessage(QtWarningMsg, "No key set.");
        QCOMPARE(keyless.encrypt(QByteArray("x")), QByteArray());
        QCOMPARE(keyless.lastError(), ValueCipher::NoKeySet);
        QTest::ignoreMessage(QtWarningMsg, "No key set.");
        QCOMPARE(keyless.encryptToText(QStringLiteral("x")), QString());
        QTest::ignoreMessage(QtWarningMsg, "No key set.");
        QCOMPARE(keyless.decrypt(cipher.encrypt(QStringLiteral("x"))), QByteArray());
    }

    void checksumWinsWhenBothFlagsAreSet()
    {
        ValueCipher cipher(kSettingsKey);
        // Without compression the flag byte holds only the integrity flag, so it can be
        // overwritten as a whole below.
        cipher.setCompressionMode(ValueCipher::Never);
        cipher.setIntegrityMode(ValueCipher::Checksum);
        QByteArray text = cipher.encrypt(QByteArray("abc"));
        // The text really carries a checksum, and now claims a hash as well. It reads back only if
        // the checksum is tried first.
        text[1] = char(ValueCipher::ChecksumFlag | ValueCipher::HashFlag);
        QCOMPARE(cipher.decrypt(text), QByteArray("abc"));
        QCOMPARE(cipher.lastError(), ValueCipher::NoError);
    }

    void hugeClaimedSizeCountsAsDamaged()
    {
        // A forged payload whose qCompress size prefix claims 2 GiB.
        ValueCipher cipher(kSettingsKey);
        // The forged data goes in as ordinary plain text, and the compressed flag is added
        // afterwards. As the hash does not cover the flags it still matches, so decrypting gets as
        // far as unpacking.
        cipher.setCompressionMode(ValueCipher::Never);
        cipher.setIntegrityMode(ValueCipher::Sha1);
        // The first four bytes are the size, highest byte first: 0x7fffffff is 2147483647, one
        // byte short of 2 GiB, with only eight bytes of data behind it.
        QByteArray text = cipher.encrypt(QByteArray("\x7f\xff\xff\xff" "xxxxxxxx", 12));
        text[1] = char(text[1] | ValueCipher::CompressedFlag);
        QCOMPARE(cipher.decrypt(text), QByteArray());
        QCOMPARE(cipher.lastError(), ValueCipher::IntegrityFailed);

        // A forged payload that claims 10 bytes but holds 4 MiB of zeros:
        // qUncompress would keep doubling its buffer until all of it fits.
        QByteArray bomb = qCompress(QByteArray(4 * 1024 * 1024, '\0'), 9);
        // Overwrites the true size 4194304 in the four-byte prefix with 10 and leaves the
        // compressed data as it is.
        qToBigEndian(quint32(10), bomb.data());
        text = cipher.encrypt(bomb);
        text[1] = char(text[1] | ValueCipher::CompressedFlag);
        QCOMPARE(cipher.decrypt(text), QByteArray());
        QCOMPARE(cipher.lastError(), ValueCipher::IntegrityFailed);

        // Less data than claimed, or no valid zlib data: "" as qUncompress gives it.
        QByteArray shortOne = qCompress(QByteArray("abc"), 9);
        // Claims 100 bytes where 3 are held. Too large a claim does no harm: the three bytes come
        // back.
        qToBigEndian(quint32(100), shortOne.data());
        text = cipher.encrypt(shortOne);
        text[1] = char(text[1] | ValueCipher::CompressedFlag);
        QCOMPARE(cipher.decrypt(text), QByteArray("abc"));
        text = cipher.encrypt(QByteArray("\0\0\0\x05garbage"));
        text[1] = char(text[1] | ValueCipher::CompressedFlag);
        QTest::ignoreMessage(QtWarningMsg, "qUncompress: Input data is corrupted");
        QCOMPARE(cipher.decrypt(text), QByteArray());
        QCOMPARE(cipher.lastError(), ValueCipher::NoError);

        // A real value well below the bound still reads back.
        ValueCipher settings = settingsCipher();
        // Equal characters compress to a small fraction of their length, so a high ratio alone
        // must not count as damage.
        const QString big(50000, QLatin1Char('z'));
        QCOMPARE(settings.decryptToText(settings.encryptToText(big)), big);
    }

    // A text counts as the store's own only if key, integrity and flags all fit. Each "false" row
    // that holds a cipher text breaks one of these.
    void recognisesItsOwnCipherTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        ValueCipher store = settingsCipher();
        const QString good = store.encryptToText(QStringLiteral("Muster GmbH"));
        QTest::newRow("as the store writes it") << good << true;
        QTest::newRow("of an empty value") << store.encryptToText(QString()) << true;
        QTest::newRow("legacy plain value") << "Muster GmbH" << false;
        QTest::newRow("empty") << "" << false;
        QByteArray tampered = QByteArray::fromBase64(good.toLatin1());
        // Flips one bit in the last byte. The bytes are decoded first, so that the result is still
        // valid Base64.
        tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 1);
        QTest::newRow("one byte changed") << QString::fromLatin1(tampered.toBase64()) << false;
        // The key differs in one bit while the modes are those of the store, so only the key can
        // decide.
        ValueCipher other(kSettingsKey ^ 1);
        other.setCompressionMode(ValueCipher::Always);
        other.setIntegrityMode(ValueCipher::Sha1);
        QTest::newRow("another key") << other.encryptToText(QStringLiteral("Muster GmbH")) << false;
        // Sound under the key, but not with the store's flags.
        const struct
        {
            const char *name;
            ValueCipher::CipherCompression compression;
            ValueCipher::CipherIntegrity integrity;
        } modes[] = {{"uncompressed", ValueCipher::Never, ValueCipher::Sha1},
                     {"checksum", ValueCipher::Always, ValueCipher::Checksum},
                     {"no integrity", ValueCipher::Always, ValueCipher::None}};
        for (const auto &mode : modes) {
            ValueCipher cipher(kSettingsKey);
            cipher.setCompressionMode(mode.compression);
            cipher.setIntegrityMode(mode.integrity);
            QTest::newRow(mode.name) << cipher.encryptToText(QStringLiteral("Muster GmbH")) << false;
        }
    }

    // Quietly, and without touching the reason of the last failure.
    void recognisesItsOwnCipherTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, own);
        ValueCipher cipher = settingsCipher();
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // Provokes a failure on purpose, so that there is an error to preserve. It takes three
        // bytes, since shorter input would not set one.
        QCOMPARE(cipher.decrypt(QByteArray("\x07\x05\x00", 3)), QByteArray());
        QCOMPARE(cipher.lastError(), ValueCipher::WrongVersion);
        // Starts only after the expected warning above, so the list has to stay empty.
        vyx::test::DebugCapture messages;
        QCOMPARE(cipher.isCipherText(text), own);
        QCOMPARE(cipher.lastError(), ValueCipher::WrongVersion);
        QCOMPARE(messages.messages(), QStringList());
    }

    void encryptedSettingBindsKeyDefaultAndStoredText()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.ini"));
        ValueCipher cipher = settingsCipher();
        // Holds a pointer to the cipher, which therefore has to outlive the setting.
        EncryptedSetting ssid(&cipher, QStringLiteral("ssid"), QStringLiteral("default"));
        {
            // The block ends the QSettings object, which writes its changes to the file, before
            // the file is opened again below.
            QSettings s(file, QSettings::IniFormat);
            ssid.load(s); // missing key: the plain default
            QCOMPARE(ssid.value(), QStringLiteral("default"));
            QCOMPARE(ssid.storedText(), QStringLiteral("default"));
            ssid.setValue(QStringLiteral("Halle 3"));
            ssid.save(s);
            s.setValue(QStringLiteral("plain"), QStringLiteral("Werkstatt"));
        }
        // Looks at the raw stored text, which must not show the value.
        QVERIFY(!QSettings(file, QSettings::IniFormat).value(QStringLiteral("ssid")).toString().contains(QStringLiteral("Halle")));

        QSettings s(file, QSettings::IniFormat);
        EncryptedSetting reread(&cipher, QStringLiteral("ssid"), QStringLiteral("default"));
        reread.load(s);
        QCOMPARE(reread.value(), QStringLiteral("Halle 3"));
        reread.revert(); // a sound cipher text stays deciphered
        QCOMPARE(reread.value(), QStringLiteral("Halle 3"));
        // True only if something changed: the first call replaces "Halle 3", the second finds the
        // default already there.
        QVERIFY(reread.resetToDefault());
        QVERIFY(!reread.resetToDefault());

        // A value an older version wrote in plain: empty, but revert takes it over.
        EncryptedSetting old(&cipher, QStringLiteral("plain"), QString());
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        old.load(s);
        QCOMPARE(old.value(), QString());
        // The stored text could not be deciphered, so revert() takes it as the value itself. After
        // a sound cipher text, as above, it keeps the deciphered value.
        old.revert();
        QCOMPARE(old.value(), QStringLiteral("Werkstatt"));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestValueCipher)
#include "test_valuecipher.moc"
