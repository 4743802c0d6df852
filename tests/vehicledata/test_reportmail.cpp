// Reports by mail through the real mail script stand-ins to an SMTP sink, in
// a private loopback-only network: the whole road of a stored measurement
// to a mail whose PDF is read back, and a cancel in the middle of a run.

#include "historydatabase.h"
#include "mailsink.h"
#include "namespaces.h"
#include "pdfreader.h"
#include "reportfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using vyx::test::MailSink;
using vyx::test::MailSinkOptions;
using vyx::test::ReportFixture;

namespace {

// Gives an empty string on success and the error text otherwise, since no test is running yet that
// could report a failure.
std::string enterNetwork()
{
    std::string error;
    return vyx::test::enterPrivateNetwork(&error) ? std::string() : error;
}

// Initialised before main runs, so the process has changed networks before QTEST_MAIN creates the
// application. The outcome is only stored here and judged in initTestCase.
const std::string g_networkError = enterNetwork();

// Reads the time back from the history rather than from the clock, so the expected names still
// match when the minute changes during a test. The other values are only there to satisfy the
// call.
QDateTime measurementTime(qlonglong measurementId)
{
    int vehicleType = 0, norm = 0, direction = 0, distance = 0;
    double rake = 0, fogRake = 0;
    QDateTime time;
    HistoryDatabase::loadMeasurement(measurementId, vehicleType, norm, rake, fogRake, direction, distance, time);
    return time;
}

// The fixture's own mail server settings pointing at `sink`.
void useSink(ReportFixture &f, const MailSink &sink)
{
    f.root().mkdir("/tmp");
    QVERIFY(vyx::test::installMailStandIns(f.root()));
    f.settings.setMailUseCustomSettings(1);
    f.settings.setMailRecipient("kunde@example.org");
    f.settings.setMailFrom("geraet@example.org");
    f.settings.setMailHost("127.0.0.1");
    // The port is known only once the sink exists, so the sink has to be built before this helper
    // is called. User and password below are the same pair the tests hand to the sink.
    f.settings.setMailPort(sink.port());
    f.settings.setMailUser("werkstatt");
    f.settings.setMailPW("geheim");
}

} // namespace

class TestReportMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedMeasurementArrivesAsMail();
    void cancelDuringSecondOfThree();
};

void TestReportMail::initTestCase()
{
    // A failure here makes Qt Test skip the remaining test functions, so no mail is attempted
    // outside the private network.
    QVERIFY2(g_networkError.empty(), g_networkError.c_str());
}

void TestReportMail::storedMeasurementArrivesAsMail()
{
    ReportFixture f;
    QVERIFY(f.ok());
    MailSink sink(QString::fromStdString(f.root().mkdir("/sink")), {"werkstatt", "geheim", 0});
    QVERIFY(sink.port() > 0);
    useSink(f, sink);
    const qlonglong car = f.storeCar("Lena Lind", "HH-LL 42", "WVWZZZ1JZXW000042");
    const qlonglong measurement = f.storeMeasurement(car, true, -0.900);

    QVERIFY(f.run(ReportManager::Mail, {{car, measurement}}));
    QCOMPARE(f.finished(), QList<int>{1});
    QCOMPARE(f.manager->getReportResultMessage(1), QString("Report erfolgreich generiert und per E-Mail gesendet."));

    const auto mails = sink.mails();
    QCOMPARE(mails.size(), 1);
    // The same minute-precise text ends the subject and the file name, so it is computed once for
    // both.
    const QString time = measurementTime(measurement).toString("dd-MM-yyyy_hh-mm");
    const QJsonObject record = mails.first().record;
    QCOMPARE(record["subject"].toString(), "VYX V-Report Lena Lind " + time);
    QCOMPARE(record["rcpt_tos"].toArray().toVariantList(), QVariantList{"kunde@example.org"});
    QCOMPARE(record["body"].toString(), QString("Kundenname: Lena Lind\nFahrzeugtyp: Volkswagen Golf\n"
                                                "VIN: WVWZZZ1JZXW000042\nBaujahr: 2019\nKennzeichen: HH-LL 42\n"));

    // The space in the customer name becomes an underscore in the file name, while the subject
    // keeps "Lena Lind" as it is.
    const QString name = "Lena_Lind_" + time + ".pdf";
    QCOMPARE(mails.first().attachments(), QStringList{name});
    // The reader takes a path, so the attachment is written out first. It goes beside /tmp, not
    // into it, because the last check expects exactly one file there.
    const QString received = QString::fromStdString(f.root().file("/received.pdf"));
    QFile out(received);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(mails.first().attachment(name));
    out.close();
    const vyx::test::PdfReader pdf(received);
    QVERIFY(pdf.pageCount() >= 2);
    QString text;
    // Pages count from 1. simplified() folds line breaks and runs of blanks so that phrases match,
    // and the added space keeps the last word of a page apart from the first of the next.
    for (int page = 1; page <= pdf.pageCount(); ++page)
        text += pdf.pageText(page).simplified() + ' ';
    QVERIFY2(text.contains("Lena Lind"), qPrintable(text));
    QVERIFY2(text.contains("4711"), qPrintable(text));
    QVERIFY2(text.contains("n.i.O."), qPrintable(text));
    // The PDF stays in /tmp, its measurements are gone with the report.
    QCOMPARE(f.files("/tmp"), QStringList{name});
}

void TestReportMail::cancelDuringSecondOfThree()
{
    ReportFixture f;
    QVERIFY(f.ok());
    // Every DATA held two seconds: the first mail arrives, the second is
    // still in DATA when it is cancelled.
    MailSink sink(QString::fromStdString(f.root().mkdir("/sink")), {"werkstatt", "geheim", 2});
    QVERIFY(sink.port() > 0);
    useSink(f, sink);
    QList<QPair<qlonglong, qlonglong>> pairs;
    for (const char *customer : {"Otto", "Paula", "Quirin"}) {
        const qlonglong car = f.storeCar(customer);
        pairs << qMakePair(car, f.storeMeasurement(car));
    }
    // The run is started by hand because the test has to act while it is still going on.
    f.manager->setManagerMode(ReportManager::Mail);
    for (const auto &[car, measurement] : pairs)
        f.manager->addMeasurement(car, measurement);
    f.manager->processMeasurements();
    const QString pidFile = QString::fromStdString(f.root().file("/etc/wifi_sendMail.pid"));
    // Both conditions are needed: two progress entries, 0 and 1, show that the second report has
    // begun, and the pid file shows that a mail script is at work. Either alone could hold before
    // the second mail is being sent.
    QVERIFY(QTest::qWaitFor([&] { return f.progress().size() == 2 && QFile::exists(pidFile); }, 60000));
    // Gives the second mail time to get as far as DATA; half a second is well inside the
    // two-second hold.
    QTest::qWait(500);
    f.manager->cancelReportGeneration();
    QVERIFY(QTest::qWaitFor([&] { return !f.finished().isEmpty(); }, 10000));
    // Comparing the whole list also proves that the cancelled run finished just once, with no
    // success code beside 13.
    QCOMPARE(f.finished(), QList<int>{13});
    QCOMPARE(f.manager->getReportResultMessage(13),
             QString("Das Versenden der E-Mail wurde abgebrochen. Es wurden 1 von 3 Reporte gesendet."));
    // Longer than the two-second hold, so a second mail that had survived the cancel would have
    // reached the sink by now. Progress still ending at 1 shows that the third report was not
    // started.
    QTest::qWait(2500);
    QCOMPARE(sink.mails().size(), 1);
    QCOMPARE(f.progress(), (QList<int>{0, 1}));
}

QTEST_MAIN(TestReportMail)
#include "test_reportmail.moc"
