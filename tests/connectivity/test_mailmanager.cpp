// The mail sender in a private network: the arguments its scripts get, how
// it reads their answers, cancelling, the token's date with and without an
// NTP server, and delivery through the script stand-ins to a real SMTP sink.

#include "chronyserver.h"
#include "logcapture.h"
#include "mailsink.h"
#include "mailworld.h"

#include <QFile>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QTest>

#include <cstdlib>

using vyx::test::LogCapture;
using vyx::test::MailSink;
using vyx::test::MailWorld;

namespace {

const std::string g_networkError = vyx::test::enterMailNetwork();

// Computed here from the documented key, not through the code under test.
QString token(const QString &deviceId, const QDate &date)
{
    // For device 4711 on 8 December 2026 the message is "VYXV|4711|2026-12-08". Its HMAC-SHA256 is
    // written as 64 hex digits. An empty id keeps both separators, giving "VYXV||2026-12-08".
    const QByteArray message = "VYXV|" + deviceId.toLatin1() + "|" + date.toString("yyyy-MM-dd").toLatin1();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(
                                       message, QByteArray::fromHex("a91f3e07c6d2584b0e7d19c3f6a2b850"),
                                       QCryptographicHash::Sha256)
                                       .toHex());
}

// Has the signature that run() and start() call, for tests where the mail's content does not
// matter. The test scripts used with it never open the attachment, so none is created.
int sendCustom(MailManager &mail)
{
    return mail.SendCustomMail("Betreff", "Text", "/tmp/report.pdf");
}

int sendDefault(MailManager &mail)
{
    return mail.SendDefaultMail("Betreff", "Text", "/tmp/report.pdf");
}

bool logged(const std::string &line)
{
    return LogCapture::count(line) > 0;
}

// A file to attach: not text, so any recoding shows.
QString writeAttachment(const MailWorld &world)
{
    // 37 is odd and so shares no factor with 256: each stretch of 256 steps yields every byte
    // value once, zero and line ends included. For example, k = 7 gives 259 % 256 = 3.
    std::string bytes = "%PDF-1.4\n";
    for (int k = 0; k < 3000; ++k)
        bytes += char(k * 37 % 256);
    // The host path is returned, as the mail script and the test both open the file there. Its
    // last part is the attachment name expected later.
    return QString::fromStdString(world.root.write("/tmp/Anna_Alt_08-12-2026_14-05.pdf", bytes));
}

// Waits until the stand-in of `kind` has written its pid file (it runs).
bool standInRunning(const MailWorld &world, const char *kind)
{
    // Gives up after 20 seconds and returns false, so the caller has to check the result before it
    // aborts anything.
    return QTest::qWaitFor(
            [&] { return QFile::exists(QString::fromStdString(world.root.file(std::string("/etc/") + kind + ".pid"))); },
            20000);
}

} // namespace

// Qt Test runs the slots one after another in this process, so a changed environment variable
// would carry over into the next one.
class TestMailManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void customArguments();
    void defaultArguments();
    void defaultAnswers_data();
    void defaultAnswers();
    void customFailures_data();
    void customFailures();
    void defaultFailures_data();
    void defaultFailures();
    void cancelDuringSend_data();
    void cancelDuringSend();
    void cancelDuringTimeRequest();
    void abortWithoutSendDoesNotTouchNextSend();
    void tokenDateFromNtpServer();
    void tokenDateFallsBackToLocalDate();
    void customDelivery_data();
    void customDelivery();
    void customDeliveryWrongPassword();
    void serviceDelivery_data();
    void serviceDelivery();
};

void TestMailManager::initTestCase()
{
    // Stops the whole run if the private network is not there, since the NTP tests and the
    // deliveries depend on it.
    QVERIFY2(g_networkError.empty(), g_networkError.c_str());
}

void TestMailManager::init()
{
    // The tests also check that certain lines are absent, which old entries would spoil.
    LogCapture::clear();
}

void TestMailManager::customArguments()
{
    MailWorld world;
    world.recordingScript("/etc/wifi_sendMail.sh");
    world.settings.setMailRecipient("kunde@example.org");
    // Quotes, spaces, line breaks, backticks and $(id) fill the values on purpose. They must
    // arrive unchanged, which holds only if each value is passed as one argument and no shell
    // reads it.
    world.settings.setMailFrom("\"Werkstatt\" <werk$(id)@example.org>");
    world.settings.setMailHost("smtp.example.org");
    world.settings.setMailUser("user'\"; rm -rf /");
    world.settings.setMailPW("pa ss\nwort é");
    const int result = world.run([](MailManager &mail) {
        return mail.SendCustomMail("Report \"é\" $(id)", "Zeile 1\nZeile 2 `id`", "/tmp/a b.pdf");
    });
    QCOMPARE(result, 0);
    // The order is the script's interface. The sender address comes twice, at positions 1 and 7,
    // and user and password are the last two. Port 587 is what the mail world's settings hold when
    // a test sets none.
    QCOMPARE(world.recordedArguments(),
             (QStringList{"kunde@example.org", "\"Werkstatt\" <werk$(id)@example.org>", "Report \"é\" $(id)",
                          "Zeile 1\nZeile 2 `id`", "/tmp/a b.pdf", "smtp.example.org", "587",
                          "\"Werkstatt\" <werk$(id)@example.org>", "user'\"; rm -rf /", "pa ss\nwort é"}));
}

void TestMailManager::defaultArguments()
{
    MailWorld world;
    world.recordingScript("/etc/wifi_sendMailAuto.sh", "printf OK\n");
    // The empty id must still take up its place as an empty argument; if it were dropped,
    // everything after it would move forward by one.
    for (const QString &deviceId : {QString("4711"), QString()}) {
        world.systemControl.setDeviceId(deviceId);
        const int result = world.run([](MailManager &mail) {
            return mail.SendDefaultMail("Report \"é\" $(id)", "Zeile 1\nZeile 2", "/tmp/a b.pdf");
        });
        // Compared in each round, so that the arguments checked next come from a send that was
        // also accepted.
        QCOMPARE(result, 0);
        // No NTP server here: the device's local date.
        QCOMPARE(world.recordedArguments(),
                 (QStringList{"werkstatt@example.org", deviceId, "Report \"é\" $(id)", "Zeile 1\nZeile 2",
                              "/tmp/a b.pdf", token(deviceId, QDate::currentDate())}));
    }
    // Shows that the helper depends on the date. Otherwise the comparisons above would say nothing
    // about it.
    QVERIFY(token("4711", QDate(2026, 12, 8)) != token("4711", QDate(2026, 12, 9)));
}

void TestMailManager::defaultAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");

    // Only the exact answer OK gives the plain success line. Anything more, even a line end, still
    // succeeds but is logged with the full answer.
    QTest::newRow("OK") << QByteArray("OK") << 0 << "Send default mail OK!";
    QTest::newRow("OK and line end") << QByteArray("OK\n") << 0 << "Send default mail ok, BUT: OK\n";
    QTest::newRow("OK and more") << QByteArray("OK queued") << 0 << "Send default mail ok, BUT: OK queued";
    // Upper and lower case count: "ok" is an unknown answer.
    QTest::newRow("lower case") << QByteArray("ok") << 6 << "Send default mail error 6: ok";
    // Error words are looked for before OK, so an answer holding both is an error.
    QTest::newRow("deleted before OK") << QByteArray("DEVICE_IS_DELETED OK") << 2
                                       << "Send default mail error 2: DEVICE_IS_DELETED OK";
    QTest::newRow("not registered") << QByteArray("DEVICE_IS_NOT_REGISTERED") << 2
                                    << "Send default mail error 2: DEVICE_IS_NOT_REGISTERED";
    QTest::newRow("destroyed") << QByteArray("DEVICE_IS_DESTROYED") << 2
                               << "Send default mail error 2: DEVICE_IS_DESTROYED";
    // Where two error words occur, their rank decides and not their position: the authorisation
    // wins with 3 although the address error, 5, comes first.
    QTest::newRow("authorisation before address") << QByteArray("EMAIL_IS_INVALID DEVICE_IS_NOT_AUTHORISED") << 3
                                                  << "Send default mail error 3: EMAIL_IS_INVALID DEVICE_IS_NOT_AUTHORISED";
    QTest::newRow("invalid address") << QByteArray("EMAIL_IS_INVALID") << 5 << "Send default mail error 5: EMAIL_IS_INVALID";
    QTest::newRow("empty") << QByteArray() << 6 << "Send default mail error 6: ";
    // The length is given because a literal would otherwise end at its zero byte: 7 + 1 + 2 = 10.
    // The OK behind the zero is not seen, so the answer is unknown.
    QTest::newRow("cut at zero byte") << QByteArray("SERVICE\0OK", 10) << 6 << "Send default mail error 6: SERVICE";
}

void TestMailManager::defaultAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QFETCH(QString, line);

    MailWorld world;
    // The answer goes through a file and cat, as a shell string cannot hold a zero byte and the
    // presence or absence of a line end has to be kept exactly.
    world.root.write("/answer", answer.toStdString());
    // The text on stderr contains OK so that a sender mixing up the two streams would turn the
    // rows expecting 6 into successes.
    world.script("/etc/wifi_sendMailAuto.sh", "cat \"" + world.root.file("/answer") + "\"\necho 'OK from stderr' >&2\n");
    QCOMPARE(world.run(sendDefault), result);
    QVERIFY(logged(line.toStdString()));
    // Only logged, whatever it says.
    QVERIFY(logged("Send default mail stderr output: OK from stderr\n"));
    // Both lines appear for every answer, errors included.
    QVERIFY(logged("Send default mail start."));
    QVERIFY(logged("Send default mail end."));
}

void TestMailManager::customFailures_data()
{
    QTest::addColumn<QString>("script"); // empty: no script
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");

    // The exit code 3 is not looked at: without text on stderr and without a crash the mail counts
    // as sent.
    QTest::newRow("silent") << "exit 3\n" << 0 << "";
    QTest::newRow("stderr") << "echo 'SMTP 535 denied' >&2\n" << 1 << "Send custom mail error: SMTP 535 denied\n";
    QTest::newRow("missing") << "" << 1 << "Send custom mail error: script not started";
    QTest::newRow("crash") << "kill -SEGV $$\n" << 1 << "Send custom mail error: script crashed";
    // The script sleeps far longer than the limit of one second set in the test.
    QTest::newRow("hangs past the limit") << "sleep 30\n" << 1 << "Send custom mail error: script did not end in time";
}

void TestMailManager::customFailures()
{
    QFETCH(QString, script);
    QFETCH(int, result);
    QFETCH(QString, line);

    // Shortens the script limit to 1000 ms, so that the hanging row ends soon.
    MailWorld world(vyx::test::quickLimits(1000));
    if (!script.isEmpty())
        world.script("/etc/wifi_sendMail.sh", script.toStdString());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(world.run(sendCustom), result);
    // Less than the script's 30 seconds, so a sender that waited for the script to finish would
    // fail here.
    QVERIFY(timer.elapsed() < 10000);
    if (line.isEmpty()) {
        // A silent success must leave no line about the custom mail at all.
        QVERIFY(!LogCapture::contains("Send custom mail"));
    } else {
        // Compared by the beginning only, since a line may go on with details of the system.
        bool found = false;
        for (const std::string &l : LogCapture::lines())
            found = found || QString::fromStdString(l).startsWith(line);
        QVERIFY2(found, qPrintable(line));
    }
}

void TestMailManager::defaultFailures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("result");

    QTest::newRow("missing") << "" << 6;
    // The answer printed before the limit counts, so this is a success, while the custom sender
    // reports a script that hangs as an error.
    QTest::newRow("OK, then hangs past the limit") << "printf OK\nsleep 30\n" << 0;
    // With nothing printed the crash is treated like an empty answer, which is result 6.
    QTest::newRow("crash before an answer") << "kill -SEGV $$\n" << 6;
}

void TestMailManager::defaultFailures()
{
    QFETCH(QString, script);
    QFETCH(int, result);

    MailWorld world(vyx::test::quickLimits(1000));
    if (!script.isEmpty())
        world.script("/etc/wifi_sendMailAuto.sh", script.toStdString());
    QCOMPARE(world.run(sendDefault), result);
}

void TestMailManager::cancelDuringSend_data()
{
    QTest::addColumn<int>("custom");
    QTest::newRow("custom") << 1;
    QTest::newRow("default") << 0;
}

// The real stand-ins against a sink that holds every DATA: the abort ends
// the running script and the send reports the cancel at once.
void TestMailManager::cancelDuringSend()
{
    QFETCH(int, custom);

    MailWorld world;
    MailSink sink(QString::fromStdString(world.root.mkdir("/sink")), {QString(), QString(), 60});
    QVERIFY(sink.port() > 0);
    QVERIFY(vyx::test::installMailStandIns(world.root));
    // Registers the device id that the mail world starts with; without that the service could
    // refuse the mail before it reaches the sink.
    vyx::test::writeMailService(world.root, sink.port(), {"4711"});
    world.settings.setMailPort(sink.port());
    // abortMail() is given the attachment but not the kind of send, so the setting has to agree
    // with the method called below.
    world.settings.setMailUseCustomSettings(custom);
    const QString attachment = writeAttachment(world);

    // The send runs beside the test, which goes on to abort it. The lambda holds references to
    // local variables, so they have to live until the result has been waited for.
    QFuture<int> send = world.start([&](MailManager &mail) {
        return custom ? mail.SendCustomMail("S", "B", attachment) : mail.SendDefaultMail("S", "B", attachment);
    });
    QVERIFY(standInRunning(world, custom ? "wifi_sendMail" : "wifi_sendMailAuto"));
    QTest::qWait(300); // into the stalled DATA
    // Started after the waits above, so that only the time from the abort to the result is
    // measured.
    QElapsedTimer timer;
    timer.start();
    world.mail->abortMail({attachment});
    // Result 7 is the cancel, whichever way of sending was used. A broken script would have given
    // 1 or 6.
    QCOMPARE(MailWorld::wait(send), 7);
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(logged(custom ? "Send custom mail cancelled by user!" : "Send default mail cancelled by user!"));
    // The held mail must not be delivered after the user was told that it was cancelled.
    QVERIFY(sink.mails().isEmpty());
}

// An abort while the send still waits for the time starts no script.
void TestMailManager::cancelDuringTimeRequest()
{
    MailLimits limits = vyx::test::quickLimits();
    // Long enough that the abort after 200 ms falls well inside the wait for the time.
    limits.timePolls = 100; // two seconds
    MailWorld world(limits);
    world.recordingScript("/etc/wifi_sendMailAuto.sh", "printf OK\n");
    // Ends without doing anything, so the cancel has to take effect in the sender itself.
    world.script("/etc/wifi_sendMailAutoAbort.sh", "exit 0\n");
    QFuture<int> send = world.start(sendDefault);
    QTest::qWait(200);
    world.mail->abortMail({"/tmp/report.pdf"});
    QCOMPARE(MailWorld::wait(send), 7);
    QVERIFY(world.recordedArguments().isEmpty());
    // The start line may appear, but only together with the cancel line: reaching the send step is
    // allowed, going through with it is not.
    QVERIFY(!logged("Send default mail start.") || logged("Send default mail cancelled by user!"));
}

void TestMailManager::abortWithoutSendDoesNotTouchNextSend()
{
    MailWorld world;
    world.script("/etc/wifi_sendMailAbort.sh", "exit 0\n");
    world.recordingScript("/etc/wifi_sendMail.sh");
    world.settings.setMailUseCustomSettings(1);
    // Nothing is being sent, so this abort must not be remembered. If it were, the next send would
    // end with 7.
    world.mail->abortMail({});
    QCOMPARE(world.run(sendCustom), 0);
    // All ten arguments show that the send ran in full.
    QCOMPARE(world.recordedArguments().size(), 10);
}

// chronyd on the pool name's address: the token carries the server's UTC
// date, even where the local date is another.
void TestMailManager::tokenDateFromNtpServer()
{
    // A zone whose date differs from UTC's now.
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    // POSIX zones count westwards, so XYZ-14 is 14 hours ahead of UTC and XYZ+12 is 12 behind. At
    // 10:00 UTC the first gives 24:00, already the next day; at 09:59 the second gives 21:59 of
    // the day before. One of the two therefore always has another date.
    qputenv("TZ", utcHour >= 10 ? "XYZ-14" : "XYZ+12");
    // Makes the C library read TZ again; setting the variable alone is not enough for code that
    // has already used it.
    tzset();
    MailLimits limits = vyx::test::quickLimits();
    // 100 polls of 100 ms allow ten seconds, as a server that has just started may not answer at
    // once.
    limits.timePolls = 100;
    limits.timePollIntervalMs = 100;
    MailWorld world(limits);
    // Has to run before the send begins, otherwise the sender could fall back to the local date.
    vyx::test::ChronyServer chrony(QString::fromStdString(world.root.mkdir("/chrony")));
    QVERIFY(chrony.running());
    world.recordingScript("/etc/wifi_sendMailAuto.sh", "printf OK\n");
    const int result = world.run(sendDefault);
    // Reset before the comparisons below, because a failing one leaves the function at once and
    // would pass the zone on to later tests.
    qunsetenv("TZ");
    tzset();
    QCOMPARE(result, 0);
    const QDate utc = QDateTime::currentDateTimeUtc().date();
    // The token is the sixth argument. value() gives an empty string if it is missing, so the test
    // fails instead of crashing.
    QCOMPARE(world.recordedArguments().value(5), token("4711", utc));
    QVERIFY(!LogCapture::contains("Fall back to local system time"));
    QVERIFY(LogCapture::contains("SendDefaultMail: UTC: "));
}

void TestMailManager::tokenDateFallsBackToLocalDate()
{
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    qputenv("TZ", utcHour >= 10 ? "XYZ-14" : "XYZ+12");
    tzset();
    // No NTP server is started in this world, so the polls run out and the fallback is taken.
    MailWorld world;
    world.recordingScript("/etc/wifi_sendMailAuto.sh", "printf OK\n");
    const int result = world.run(sendDefault);
    // Read while the changed zone still applies; after the reset it could be another day.
    const QDate local = QDate::currentDate();
    qunsetenv("TZ");
    tzset();
    QCOMPARE(result, 0);
    // Makes sure that the two dates differ, otherwise the token could not tell which of them was
    // used.
    QVERIFY(local != QDateTime::currentDateTimeUtc().date());
    QCOMPARE(world.recordedArguments().value(5), token("4711", local));
    QVERIFY(logged("ReadUTCTimeFromNtpPool: Timeout. Fall back to local system time."));
}

// The credentials go as UTF-8, so that any character typed on the device
// logs in.
void TestMailManager::customDelivery_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("ASCII") << "werkstatt" << "geheim";
    // The euro sign does not exist in Latin-1, so a conversion to that would lose it and the login
    // would fail.
    QTest::newRow("UTF-8") << "Bäckerei" << "Schlüssel€";
}

void TestMailManager::customDelivery()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    MailWorld world;
    // The sink accepts just this user and password, so a delivered mail proves that both arrived
    // intact.
    MailSink sink(QString::fromStdString(world.root.mkdir("/sink")), {user, password});
    QVERIFY(sink.port() > 0);
    QVERIFY(vyx::test::installMailStandIns(world.root));
    world.settings.setMailPort(sink.port());
    world.settings.setMailUser(user);
    world.settings.setMailPW(password);
    world.settings.setMailFrom("geraet@example.org");
    world.settings.setMailRecipient("kunde@example.org");
    const QString attachment = writeAttachment(world);
    QCOMPARE(world.run([&](MailManager &mail) {
        return mail.SendCustomMail("VYX V-Report Müller", "Kundenname: Müller\nVIN: X\n", attachment);
    }), 0);
    // Checked beside the result, so that an error text is not overlooked when a mail arrives all
    // the same.
    QVERIFY(!LogCapture::contains("Send custom mail error"));
    const auto mails = sink.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject record = mails.first().record;
    // Sender and recipient are checked twice: here as given in the SMTP dialogue, further down as
    // written in the mail's headers.
    QCOMPARE(record["mail_from"].toString(), QString("geraet@example.org"));
    QCOMPARE(record["rcpt_tos"].toArray().toVariantList(), QVariantList{"kunde@example.org"});
    QCOMPARE(record["user"].toString(), user);
    QCOMPARE(record["subject"].toString(), QString("VYX V-Report Müller"));
    QCOMPARE(record["from"].toString(), QString("geraet@example.org"));
    QCOMPARE(record["to"].toString(), QString("kunde@example.org"));
    // Compared without trimming: umlaut, line breaks and the final line end must all survive.
    QCOMPARE(record["body"].toString(), QString("Kundenname: Müller\nVIN: X\n"));
    // Only the file name may appear, not the path on the device.
    QCOMPARE(mails.first().attachments(), QStringList{"Anna_Alt_08-12-2026_14-05.pdf"});
    QFile original(attachment);
    // Checked so that an unreadable original cannot pass as equal to an empty attachment.
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(mails.first().attachment("Anna_Alt_08-12-2026_14-05.pdf"), original.readAll());
}

void TestMailManager::customDeliveryWrongPassword()
{
    MailWorld world;
    MailSink sink(QString::fromStdString(world.root.mkdir("/sink")), {"werkstatt", "geheim"});
    QVERIFY(vyx::test::installMailStandIns(world.root));
    world.settings.setMailPort(sink.port());
    world.settings.setMailUser("werkstatt");
    world.settings.setMailPW("falsch");
    const QString attachment = writeAttachment(world);
    // The server's refusal reaches the sender only as text on stderr, which makes it the general
    // custom error 1.
    QCOMPARE(world.run([&](MailManager &mail) { return mail.SendCustomMail("S", "B", attachment); }), 1);
    // Stops after the reply code 535, since the wording behind it belongs to the server.
    QVERIFY(LogCapture::contains("Send custom mail error: SMTPAuthenticationError: (535"));
    QVERIFY(sink.mails().isEmpty());
}

void TestMailManager::serviceDelivery_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("serviceDayOffset"); // from today, UTC; 99: no fixed date
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mails");

    QTest::newRow("registered") << "4711" << 99 << "kunde@example.org" << 0 << 1;
    // One day of difference between the device's date and the service's is accepted, five days in
    // the row below are not.
    QTest::newRow("service a day ahead") << "4711" << 1 << "kunde@example.org" << 0 << 1;
    // 4712 is not among the registered ids, so the answer is 2 before any mail is passed on.
    QTest::newRow("unknown device") << "4712" << 99 << "kunde@example.org" << 2 << 0;
    QTest::newRow("other service date") << "4711" << 5 << "kunde@example.org" << 3 << 0;
    QTest::newRow("no address") << "4711" << 99 << "kunde" << 5 << 0;
}

void TestMailManager::serviceDelivery()
{
    QFETCH(QString, deviceId);
    QFETCH(int, serviceDayOffset);
    QFETCH(QString, recipient);
    QFETCH(int, result);
    QFETCH(int, mails);

    MailWorld world;
    // Takes mail without a login: here the service hands it on, and the user's own server settings
    // play no part.
    MailSink relay(QString::fromStdString(world.root.mkdir("/sink")));
    QVERIFY(vyx::test::installMailStandIns(world.root));
    // The device's local date goes into the token (no NTP server here).
    const QString date = serviceDayOffset == 99 ? QString()
                                                : QDate::currentDate().addDays(serviceDayOffset).toString("yyyy-MM-dd");
    // An empty date leaves the service without a fixed one. With an offset of 5 on 8 December 2026
    // it would be "2026-12-13".
    vyx::test::writeMailService(world.root, relay.port(), {"4711", "815"}, date);
    world.systemControl.setDeviceId(deviceId);
    world.settings.setMailRecipient(recipient);
    const QString attachment = writeAttachment(world);
    QCOMPARE(world.run([&](MailManager &mail) { return mail.SendDefaultMail("Betreff", "Text", attachment); }),
             result);
    // Also compared for refused mails, where nothing may have reached the relay.
    QCOMPARE(relay.mails().size(), mails);
    // first() needs a mail to be there, so the rows expecting none stop here.
    if (mails) {
        const QJsonObject record = relay.mails().first().record;
        // The service sends under its own address, while the recipient is still the one from the
        // device's settings.
        QCOMPARE(record["mail_from"].toString(), QString("service@vyx-mail.invalid"));
        QCOMPARE(record["to"].toString(), recipient);
        QCOMPARE(record["subject"].toString(), QString("Betreff"));
    }
}

QTEST_GUILESS_MAIN(TestMailManager)
#include "test_mailmanager.moc"
