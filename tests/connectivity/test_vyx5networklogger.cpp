/*
 * Drives the static writers, the start-up trim and the reader of Vyx5NetworkLogger against a real
 * log file inside a temporary root, and compares the resulting text exactly. The data tables pair
 * codes, details or file contents with the expected line, where an empty expectation means that
 * nothing is written. Before each row init() builds a fresh root with the card marked as mounted,
 * so a row starts without a log; the connect string lives in static logger state and has to be set
 * before the call that uses it. The later tests turn to failures (full card, no card, a folder in
 * place of the log) and to several threads sharing the file.
 */
#include "fullmedium.h"
#include "logcapture.h"
#include "namespaces.h"
#include "settings.h"
#include "temproot.h"
#include "vyx5networklogger.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <thread>
#include <vector>

using vyx::test::TempRoot;

namespace {

// Path as the logger knows it; m_root->file() maps it into the temporary root before the test
// touches the disk.
const char kLog[] = "/mnt/sdcard/.vyx5/log/wifi.log";
// Capture 1 is the time stamp, capture 2 everything after the single space that follows it. The
// body may be empty, but a line without a stamp does not match.
const QRegularExpression kLine(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) (.*)$"));

} // namespace

// Q_OBJECT and the private slots let Qt Test find the tests by name; a slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestVyx5NetworkLogger : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempRoot> m_root;

    // Reads the file directly, without going through the logger's own reader. Rows that expect no
    // file compare this with an empty text, so a missing log has to read as empty.
    QByteArray fileText() const { return QByteArray::fromStdString(vyx::test::readFile(m_root->file(kLog))); }

    // The lines of the file without their time stamps; every line must have one.
    QStringList bodies() const
    {
        QStringList result;
        const QString text = QString::fromLocal8Bit(fileText());
        if (text.isEmpty())
            return result;
        // A last line without its newline gives one marker entry instead of the lines, so that a
        // comparison with real bodies fails visibly.
        if (!text.endsWith('\n'))
            return {QStringLiteral("<unterminated>")};
        // The final newline is cut off first, otherwise split() would add an empty entry after the
        // last line: "a\nb\n" would give three parts instead of two.
        for (const QString &line : text.chopped(1).split('\n')) {
            const QRegularExpressionMatch match = kLine.match(line);
            // A line without a stamp is kept with a marker, so it shows up in the failure message
            // instead of disappearing.
            result << (match.hasMatch() ? match.captured(2) : QStringLiteral("<no time stamp> ") + line);
        }
        return result;
    }

    static QByteArray numberedLines(int count, int from = 0)
    {
        QByteArray text;
        for (int i = from; i < from + count; ++i)
            text += "line " + QByteArray::number(i) + '\n';
        return text;
    }

private slots:
    // Qt Test runs this before each row as well as before each plain test. Without the mark the
    // logger refuses to write, as withoutCardNothingIsWritten() shows.
    void init()
    {
        m_root = std::make_unique<TempRoot>();
        m_root->markMounted("/mnt/sdcard");
    }
    void cleanup() { m_root.reset(); }

    // Also on a fresh card, where the log folder does not exist yet.
    void lineFormat()
    {
        // One second of slack on either side of the calls, because the stamps carry whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Levels 0, 1 and 2 get a word in front; 3 and -1 lie outside that range and must leave
        // the text bare, without even a leading space.
        for (int level : {0, 1, 2, 3, -1})
            Vyx5NetworkLogger::write(level, "text " + std::to_string(level));
        Vyx5NetworkLogger::logInfo("Factory reset of settings");
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QCOMPARE(bodies(), QStringList({"OKAY text 0", "WARN text 1", "FAIL text 2", "text 3", "text -1",
                                        "OKAY Factory reset of settings"}));
        const QString first = QString::fromLocal8Bit(fileText()).section('\n', 0, 0);
        const QDateTime stamp = QDateTime::fromString(kLine.match(first).captured(1), "yyyy-MM-dd HH:mm:ss");
        // The lower bound is cut to a whole second like the stamp itself: a start at 12:00:05.700
        // gives 12:00:04.700 and then 12:00:04.000, so a stamp of 12:00:05 passes.
        QVERIFY2(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after, qPrintable(first));
    }

    void connectionResults_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("line"); // empty: nothing written
        const QString connecting = QStringLiteral("Connecting to 'Werkstatt': ");
        const QString test = QStringLiteral("Test Connection to 'Werkstatt': ");
        // Codes 0 and 1 both mean success, but 0 is logged only outside a test and 1 only during
        // one; the opposite pairing is silent, so one success does not produce two kinds of line.
        QTest::newRow("0 connected") << false << 0 << "" << "OKAY " + connecting + "Success";
        QTest::newRow("0 during a test") << true << 0 << "" << "";
        QTest::newRow("1 test passed") << true << 1 << "" << "OKAY " + test + "Success";
        QTest::newRow("1 outside a test") << false << 1 << "" << "";
        QTest::newRow("2") << false << 2 << "" << "WARN " + connecting + "Connection already established";
        QTest::newRow("3") << false << 3 << "WPA3" << "FAIL " + connecting + "Unknown wifi encryption type: WPA3";
        // The detail is a return code passed as text. For code 4 the value -1 has its own wording,
        // while another value such as 3 is printed as a number.
        QTest::newRow("4 -1") << false << 4 << "-1" << "FAIL " + connecting + "Error configuring connection: Invalid arguments";
        QTest::newRow("4 3") << false << 4 << "3" << "FAIL " + connecting + "Error configuring connection. Return code: 3";
        QTest::newRow("5") << false << 5 << "2" << "FAIL " + connecting + "Error running configuration script. Return code: 2";
        QTest::newRow("6") << false << 6 << "" << "FAIL " + connecting + "Timout configuring connection. Maybe wrong passphrase";
        QTest::newRow("7") << false << 7 << "1" << "FAIL " + connecting + "Unable to start Wifi controller. Error code: 1";
        QTest::newRow("8") << false << 8 << "0" << "FAIL " + connecting + "Error running Wifi controller script. Return code: 0";
        // For code 9 the details 1 to 4 each select a reason; 5 is the first value past them and
        // falls back to the number.
        QTest::newRow("9 1") << false << 9 << "1" << "FAIL " + connecting + "Error establishing connection: Invalid arguments";
        QTest::newRow("9 2") << false << 9 << "2" << "FAIL " + connecting + "Error establishing connection: Empty passphrase";
        QTest::newRow("9 3") << false << 9 << "3"
                             << "FAIL " + connecting + "Error establishing connection: Invalid passphrase (maybe too short)";
        QTest::newRow("9 4") << false << 9 << "4" << "FAIL " + connecting + "Error establishing connection: Wrong passphrase";
        QTest::newRow("9 5") << false << 9 << "5" << "FAIL " + connecting + "Error establishing connection. Code: 5";
        QTest::newRow("10") << false << 10 << "1" << "FAIL " + connecting + "Error running establishing script. Return code: 1";
        QTest::newRow("11") << true << 11 << "1" << "FAIL " + test + "No response from server. Return code: 1";
        QTest::newRow("12") << true << 12 << "3" << "FAIL " + test + "Error running test script. Return code: 3";
        QTest::newRow("13") << true << 13 << "" << "WARN " + test + "Aborted connection test";
        // 14 and -1 lie just outside the known codes and must write nothing.
        QTest::newRow("14") << false << 14 << "" << "";
        QTest::newRow("-1") << false << -1 << "" << "";
    }

    void connectionResults()
    {
        QFETCH(bool, testing);
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(QString, line);
        // Has to come before the result: it stores the prefix, including whether this is a test,
        // that the next call puts in front of its text. Being static, it would otherwise carry
        // over from an earlier row.
        Vyx5NetworkLogger::setConnectString(testing, "Werkstatt");
        Vyx5NetworkLogger::logConnectionResult(code, detail.toStdString());
        QCOMPARE(bodies(), line.isEmpty() ? QStringList() : QStringList(line));
    }

    void missingSettings_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        const QString prefix = QStringLiteral("FAIL Test Connection to 'Lager': Settings: missing ");
        // Ordered by code, starting at 1, so code 1 finds "SSID" at index 0 and code 7 "favored
        // DNS" at index 6. A new name needs the loop limit and the silent row 8 moved with it.
        const char *const names[] = {"SSID", "encryption", "password", "IP address", "Netmask", "standard gateway",
                                     "favored DNS"};
        for (int code = 1; code <= 7; ++code)
            QTest::addRow("%d", code) << code << prefix + names[code - 1];
        QTest::newRow("0") << 0 << "";
        QTest::newRow("8") << 8 << "";
    }

    void missingSettings()
    {
        QFETCH(int, code);
        QFETCH(QString, line);
        Vyx5NetworkLogger::setConnectString(true, "Lager");
        Vyx5NetworkLogger::logMissingSetting(code);
        QCOMPARE(bodies(), line.isEmpty() ? QStringList() : QStringList(line));
    }

    void scanResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("line");
        // Unlike a connection result, -1 is a known scan code here and is logged as OKAY.
        QTest::newRow("-1") << -1 << "" << "OKAY Scanning: Access point scanning aborted";
        QTest::newRow("0") << 0 << "A, B" << "OKAY Scanning: Found the following access points: A, B";
        QTest::newRow("1") << 1 << "" << "WARN Scanning: No access points found";
        QTest::newRow("2") << 2 << "" << "FAIL Scanning: Access point scanning returned with error. WIFI Interface is down";
        QTest::newRow("3") << 3 << "" << "FAIL Scanning: Access point scanning returned with error. Invalid arguments";
        // The detail is optional for code 4: without it the line must end after "error", with no
        // trailing space.
        QTest::newRow("4 without detail") << 4 << "" << "FAIL Scanning: XmlReader parser encountered error";
        QTest::newRow("4 with detail") << 4 << "7" << "FAIL Scanning: XmlReader parser encountered error 7";
        QTest::newRow("5") << 5 << "-2" << "FAIL Scanning: Failed executing access point script, Return value: -2";
        QTest::newRow("6") << 6 << "x" << "";
    }

    // Scan lines carry no connect string.
    void scanResults()
    {
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(QString, line);
        // Sets a name on purpose, so that a prefix leaking into a scan line would break the
        // comparison.
        Vyx5NetworkLogger::setConnectString(false, "Werkstatt");
        Vyx5NetworkLogger::logScanResult(code, detail.toStdString());
        QCOMPARE(bodies(), line.isEmpty() ? QStringList() : QStringList(line));
    }

    void settingsLine_data()
    {
        QTest::addColumn<bool>("load");
        QTest::addColumn<int>("dhcp");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("line");
        const QString addresses = QStringLiteral(" IP-Address: 10.0.0.5 Netmask: 255.0.0.0 StdGateway: 10.0.0.1"
                                                 " FavoredDNS: 10.0.0.2 OptionalDns: 0.0.0.0 Encryption: WPA2");
        // With DHCP the line stops after "Using DHCP". The row passes a server and the test fills
        // in the addresses, which shows that both are left out.
        QTest::newRow("load, DHCP, no SSID") << true << 1 << "" << "srv" << "OKAY Settings: Load SSID: '' Using DHCP";
        QTest::newRow("save, DHCP") << false << 1 << "Werkstatt" << "" << "OKAY Setting: Save SSID: 'Werkstatt' Using DHCP";
        // An empty server drops the whole " Server: " part instead of printing an empty value.
        QTest::newRow("static, no server") << false << 0 << "Werkstatt" << ""
                                           << "OKAY Setting: Save SSID: 'Werkstatt'" + addresses;
        QTest::newRow("static, server") << true << 0 << "W" << "update.example"
                                        << "OKAY Settings: Load SSID: 'W'" + addresses + " Server: update.example";
    }

    // Never the passphrase.
    void settingsLine()
    {
        QFETCH(bool, load);
        QFETCH(int, dhcp);
        QFETCH(QString, ssid);
        QFETCH(QString, server);
        QFETCH(QString, line);
        Settings settings;
        settings.setUseDHCP(dhcp);
        settings.setWlanSSID(ssid);
        // Set to a known text so that the exact comparison below would catch it anywhere in the
        // line.
        settings.setWlanPasswd(QStringLiteral("passphrase"));
        settings.setIpAddr("10.0.0.5");
        settings.setNetmask("255.0.0.0");
        settings.setStdGateway("10.0.0.1");
        settings.setFavoredDns("10.0.0.2");
        settings.setOptionalDns("0.0.0.0");
        settings.setWlanEnc("WPA2");
        settings.setSftpServer(server);
        Vyx5NetworkLogger::logSettings(&settings, load);
        QCOMPARE(bodies(), QStringList(line));
    }

    void trimAtStart_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QByteArray>("after");
        // QByteArray() is null, which is different from an existing empty file; trimAtStart() uses
        // that to decide whether to create the log.
        QTest::newRow("no file") << QByteArray() << QByteArray();
        QTest::newRow("250 lines") << numberedLines(250) << numberedLines(250);
        QTest::newRow("251 lines") << numberedLines(251) << numberedLines(250, 1);
        QTest::newRow("251, last unterminated") << numberedLines(251).chopped(1) << numberedLines(250, 1);
        QTest::newRow("250, last unterminated") << numberedLines(250).chopped(1) << numberedLines(250).chopped(1);
        QTest::newRow("empty lines count") << QByteArray(300, '\n') << QByteArray(250, '\n');
    }

    void trimAtStart()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isNull())
            m_root->write(kLog, before.toStdString());
        Vyx5NetworkLogger::initLogFile();
        // The trim must neither create a log where there was none nor remove an existing one.
        QCOMPARE(QFileInfo::exists(QString::fromStdString(m_root->file(kLog))), !before.isNull());
        QCOMPARE(fileText(), after);
    }

    void refusedTrimKeepsTheLog_data()
    {
        QTest::addColumn<bool>("fullCard"); // else a file-size limit below the trimmed log's size
        QTest::newRow("size limit") << false;
        QTest::newRow("full card") << true;
    }

    // A trim that the card cannot take leaves the whole log and says why.
    void refusedTrimKeepsTheLog()
    {
        QFETCH(bool, fullCard);
        const std::string folder = m_root->mkdir("/mnt/sdcard/.vyx5/log");
        // Local to the test, so it is released before cleanup() removes the root that contains its
        // folder.
        std::unique_ptr<vyx::test::SmallMedium> card;
        VYX_SMALL_CARD(card, folder, fullCard);
        // The 250 lines kept are more than the page that the full card leaves.
        QByteArray before;
        for (int i = 0; i < 300; ++i)
            before += "2026-03-07 14:05:09 OKAY Connecting to 'Werkstatt': Success " + QByteArray::number(i) + '\n';
        // Written before the card is filled or the limit set, since the log itself is far larger
        // than 4096 bytes. The 250 lines to keep, 50 to 299, come to 50 * 63 + 200 * 64 = 15950
        // bytes, so the trimmed copy cannot fit either.
        m_root->write(kLog, before.toStdString());
        vyx::test::LogCapture::clear();
        if (fullCard) {
            QVERIFY(card->fill(4096));
            Vyx5NetworkLogger::initLogFile();
        } else {
            vyx::test::FileSizeLimit limit(4096);
            QVERIFY(limit.ok());
            Vyx5NetworkLogger::initLogFile();
        }
        QCOMPARE(fileText(), before);
        QVERIFY(vyx::test::LogCapture::contains("Vyx5NetworkController: Cannot initialize wifi log file. Exception: write "));
        // Hidden files are listed too, so a half-written copy left behind by the failed trim would
        // be noticed.
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
                 fullCard ? QStringList({".filler", "wifi.log"}) : QStringList("wifi.log"));
    }

    void shownLog_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("shown");
        QByteArray withGaps;
        for (int i = 0; i < 250; ++i)
            withGaps += i % 5 == 4 ? QByteArray("\n") : "line " + QByteArray::number(i) + '\n';
        QByteArray lastHundred;
        for (int i = 0, kept = 0; i < 250; ++i)
            if (i % 5 != 4 && ++kept > 100)
                lastHundred += "line " + QByteArray::number(i) + '\n';
        // The 50 newlines at the end show that empty lines are dropped before the limit of 100
        // applies: the last 100 raw lines would hold just 40 with text.
        QTest::newRow("300 lines, 50 empty") << withGaps + QByteArray(50, '\n') << lastHundred;
        // The empty line goes and the unterminated last one gains a newline.
        QTest::newRow("few, unterminated") << QByteArray("a\n\nb") << QByteArray("a\nb\n");
        QTest::newRow("empty file") << QByteArray("") << QByteArray("");
        // Not text at all: shown as far as it goes, nothing lost or fatal.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00zz\n\x01\x80\n", 9) << QByteArray("\xff\xfe\x00zz\n\x01\x80\n", 9);
    }

    void shownLog()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, shown);
        m_root->write(kLog, file.toStdString());
        Vyx5NetworkLogger logger;
        // There is no call of readLogFile() here, so a new logger must offer the text by itself.
        // Both sides use the same local conversion, which keeps the result independent of the
        // locale.
        QCOMPARE(logger.wifiLog(), QString::fromLocal8Bit(shown));
        // Reads by name through the meta-object, which also proves that the property is declared.
        QCOMPARE(logger.property("wifiLog").toString(), QString::fromLocal8Bit(shown));
    }

    void unreadableLog_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("missing") << false;
        QTest::newRow("a folder in its place") << true;
    }

    void unreadableLog()
    {
        QFETCH(bool, directory);
        if (directory)
            m_root->mkdir(kLog);
        Vyx5NetworkLogger logger;
        QCOMPARE(logger.wifiLog(), QStringLiteral("Cannot read wifi.log"));
        QVERIFY(!logger.readLogFile());
        // Writers drop their lines without harm.
        Vyx5NetworkLogger::write(0, "dropped");
        Vyx5NetworkLogger::initLogFile();
        // A folder in the log's place must survive both the write and the trim. In the other row
        // the check rules out that a folder has appeared.
        QCOMPARE(QFileInfo(QString::fromStdString(m_root->file(kLog))).isDir(), directory);
    }

    // A card that takes no more bytes: the line is lost, the system log says so.
    void fullCardReportsTheLostLine()
    {
        m_root->mkdir("/mnt/sdcard/.vyx5/log");
        // /dev/full can be opened but fails writes with "no space left", so the error comes from
        // writing and not from opening. The folder is made first because a link does not create
        // its parents.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), QString::fromStdString(m_root->file(kLog))));
        vyx::test::LogCapture::clear();
        Vyx5NetworkLogger::write(0, "lost");
        QVERIFY(vyx::test::LogCapture::contains("Vyx5NetworkController: Cannot write wifi log file. Exception: "));
    }

    // No card: each line is lost and the system log says so; nothing lands on
    // the root file system under the empty mount point.
    void withoutCardNothingIsWritten()
    {
        // Assigning alone would build the new root before destroying the old one. This time the
        // card is not marked as mounted.
        m_root.reset(); // VYX_ROOT back first, so the new root restores it
        m_root = std::make_unique<TempRoot>();
        vyx::test::LogCapture::clear();
        Vyx5NetworkLogger::write(0, "lost");
        Vyx5NetworkLogger::logInfo("Factory reset of settings");
        // One message for each of the two calls, so logInfo() reports its loss just as write()
        // does.
        QCOMPARE(vyx::test::LogCapture::count(
                     "Vyx5NetworkController: Cannot write wifi log file. Exception: no SD card mounted"),
                 2);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(m_root->file("/mnt/sdcard"))));
    }

    // Writers on several threads, a reader and the trim beside them: no line
    // is torn, lost or doubled.
    void concurrentWriters()
    {
        constexpr int kThreads = 6, kLines = 150;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                // Each thread repeats its own letter 200 times, so a piece of another thread's
                // line inside it breaks the pattern checked below.
                const std::string filler(200, char('a' + t));
                for (int i = 0; i < kLines; ++i)
                    Vyx5NetworkLogger::write(i % 3, std::to_string(t) + "/" + std::to_string(i) + " " + filler);
            });
        threads.emplace_back([] {
            // This thread has its own reader object but shares the log file with the writers, so
            // the trim repeatedly rewrites the file while lines are being added.
            Vyx5NetworkLogger reader;
            for (int i = 0; i < 50; ++i) {
                reader.readLogFile();
                Vyx5NetworkLogger::initLogFile();
            }
        });
        // Joining first means the file is final when it is read below; a std::thread destroyed
        // while still joinable would end the program.
        for (std::thread &thread : threads)
            thread.join();

        const QStringList lines = bodies();
        // 6 * 150 = 900 lines are written. A trim leaves 250 at the least, and without one after
        // the early writes all 900 may remain.
        QVERIFY(lines.size() >= 250 && lines.size() <= kThreads * kLines);
        // \4{199} demands 199 more copies of the captured letter, 200 in total. The thread number
        // is a single digit, so more than ten threads would need a wider pattern.
        const QRegularExpression body(QStringLiteral("^(OKAY|WARN|FAIL) (\\d)/(\\d+) ([a-z])\\4{199}$"));
        // -1 means that no line of this writer has been seen yet; its first line may carry any
        // number, because the trim can have removed the earlier ones.
        QVector<int> last(kThreads, -1);
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = body.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(60)));
            const int t = match.captured(2).toInt(), i = match.captured(3).toInt();
            QCOMPARE(match.captured(4), QString(QChar('a' + t)));
            // The file is a tail of what was written: each writer's lines in
            // order, none lost or doubled, up to its last one.
            QVERIFY2(last[t] == -1 || i == last[t] + 1, qPrintable(line.left(20)));
            last[t] = i;
        }
        for (int t = 0; t < kThreads; ++t)
            QVERIFY(last[t] == -1 || last[t] == kLines - 1);

        // The time is read under the lock: stamps never go back down the file.
        QString previous;
        for (const QString &line : QString::fromLocal8Bit(fileText()).split('\n', Qt::SkipEmptyParts)) {
            const QString stamp = kLine.match(line).captured(1);
            // Comparing as text is enough: the fields have fixed width, are padded with zeros and
            // run from year to second. Equal stamps are fine, as many lines share a second.
            QVERIFY2(stamp >= previous, qPrintable(previous + " before " + stamp));
            previous = stamp;
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestVyx5NetworkLogger)
#include "test_vyx5networklogger.moc"
