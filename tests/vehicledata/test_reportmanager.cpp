// The report manager over a real history file: USB runs, skipped and failing
// reports, deletions, file names and the result texts. Mail runs whose
// scripts only record or refuse; the mail road through a real SMTP server is
// in test_reportmail.

#include "historydatabase.h"
#include "latencyprobe.h"
#include "logcapture.h"
#include "reportfixture.h"
#include "sqltestsupport.h"
#include "writecut.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <optional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using vyx::test::ReportFixture;
using Pairs = QList<QPair<qlonglong, qlonglong>>;

namespace {

// The failure texts checked here are this prefix plus one sentence. Success texts go without it,
// and so does the cancelled mail run of more than one report.
const QString kPrefix = QStringLiteral("Es wurde kein Report generiert.\n\n");

// The stored time is read back from the history instead of taken from the clock, so the expected
// name still fits when the minute changes between storing and checking.
QString fileTime(qlonglong measurementId)
{
    // loadMeasurement fills all of these through its parameters; only the time is used.
    int vehicleType = 0, norm = 0, direction = 0, distance = 0;
    double rake = 0, fogRake = 0;
    QDateTime time;
    HistoryDatabase::loadMeasurement(measurementId, vehicleType, norm, rake, fogRake, direction, distance, time);
    return time.toString("dd-MM-yyyy_hh-mm");
}

// An empty result reads as 0, because value(0) of an empty list is an empty string and toInt makes
// 0 of it. A query that returns no row is therefore not told apart from a count of zero.
int count(const QString &sql)
{
    return vyx::test::rows(HistoryDatabase::database(), sql).value(0).toInt();
}

// The history file's change counter (its header's bytes 24 to 27), which
// every committed write transaction counts up by one.
quint32 historyCommits()
{
    // The file is read directly, not through SQL, so asking for the counter adds no transaction of
    // its own. If it cannot be read the result is 0; two such readings differ by 0, not by the 1 a
    // caller expects, so the failure shows.
    QFile file(HistoryDatabase::database().databaseName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
        return 0;
    // The header stores the number big-endian. A short read is padded to four bytes, so the
    // conversion has four bytes to work on.
    return qFromBigEndian<quint32>(file.read(4).leftJustified(4, '\0').constData());
}

// A mail script that only notes that it ran.
void installRecordingMailScripts(const ReportFixture &f)
{
    // The script appends its own path to the file, so a missing /mail-runs proves that neither
    // script was started. The path is quoted for the shell in case the root holds spaces.
    const std::string script = "#!/bin/sh\necho \"$0\" >> \"" + f.root().file("/mail-runs") + "\"\n";
    for (const char *name : {"/etc/wifi_sendMail.sh", "/etc/wifi_sendMailAuto.sh"}) {
        f.root().write(name, script);
        // The shell must be able to read the script and the system to execute it, so both rights
        // are set.
        QFile::setPermissions(QString::fromStdString(f.root().file(name)), QFile::ReadOwner | QFile::ExeOwner);
    }
}

} // namespace

// Tests that need a run build their own ReportFixture, so the ids and counts they compare cover
// just what they stored. Most go through f.run; those that must act in the middle of a run call
// setManagerMode, addMeasurement and processMeasurements by hand, in that order. The list from
// finished() grows over all runs of one fixture, so a second run's code stands behind the first's.
class TestReportManager : public QObject
{
    Q_OBJECT

private slots:
    void emptyQueueEmitsNothing();
    void usbRunSkipsReportWithoutResults();
    // Qt Test calls a slot ending in _data first and then its namesake once for each row added
    // there.
    void singleReportLoadErrors_data();
    void singleReportLoadErrors();
    void missingStickEndsRunAndDropsQueue();
    void deleteRun();
    void refusedDeleteFailsTheRun();
    void cancelOnlyInMailMode();
    void callDuringRunJoinsIt();
    void stickReportAppearsWhole();
    void cutWriteLeavesNoReport_data();
    void cutWriteLeavesNoReport();
    void deletingHundredKeepsScreenAnswering();
    void destroyedWhileJobRuns();
    void fileName_data();
    void fileName();
    void unsafeCustomerStaysInStickFolder();
    void folderAtReportPath_data();
    void folderAtReportPath();
    void invalidRecipientDrawsNothing();
    void mailResults_data();
    void mailResults();
    void messages_data();
    void messages();
};

void TestReportManager::emptyQueueEmitsNothing()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.manager->processMeasurements();
    // A signal could still arrive through the event loop, so checking straight after the call
    // would prove little.
    QTest::qWait(50);
    QVERIFY(f.finished().isEmpty());
    QVERIFY(f.progress().isEmpty());
}

// One report that cannot be made does not stop a run of several: the others are still written, and
// the run ends with the success code.
void TestReportManager::usbRunSkipsReportWithoutResults()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong a = f.storeCar("Anna Alt");
    const qlonglong b = f.storeCar("Bert Bunt");
    const qlonglong c = f.storeCar("Carla Cyan");
    const qlonglong ma = f.storeMeasurement(a);
    // The second argument leaves out the result rows, which is what makes this report fail.
    const qlonglong mb = f.storeMeasurement(b, false);
    const qlonglong mc = f.storeMeasurement(c);

    QVERIFY(f.run(ReportManager::USB, {{a, ma}, {b, mb}, {c, mc}}));
    QCOMPARE(f.finished(), QList<int>{0});
    // The value counts the reports done so far: 0 before the first, 1 before the second, and still
    // 1 before the third because the second was skipped.
    QCOMPARE(f.progress(), (QList<int>{0, 1, 1}));
    QCOMPARE(f.files("/mnt/usb"), (QStringList{"Anna_Alt_" + fileTime(ma) + ".pdf", "Carla_Cyan_" + fileTime(mc) + ".pdf"}));
    // The skipped report stays in the total, which gives the "2 von 3" of the text.
    QCOMPARE(f.manager->numReports(), 3u);
    QCOMPARE(f.manager->getReportResultMessage(0),
             QString("2 von 3 Reporte erfolgreich generiert und auf USB-Stick gespeichert."));
}

// Each row takes away one of the three things a report loads, and each gap has its own code. Codes
// 4 and 5 share a text, so the code alone tells them apart.
void TestReportManager::singleReportLoadErrors_data()
{
    QTest::addColumn<bool>("carRow");
    QTest::addColumn<bool>("measurementRow");
    QTest::addColumn<bool>("results");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("no car-history row") << false << true << true << 4 << "Fehler bei Erzeugung des Reports.";
    QTest::newRow("no measurement row") << true << false << true << 5 << "Fehler bei Erzeugung des Reports.";
    QTest::newRow("no results") << true << true << false << 6 << "Keine Messung vorhanden.";
}

// With a single report there is no success to fall back on, so its own load error becomes the
// result of the run.
void TestReportManager::singleReportLoadErrors()
{
    QFETCH(bool, carRow);
    QFETCH(bool, measurementRow);
    QFETCH(bool, results);
    QFETCH(int, code);
    QFETCH(QString, message);

    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Dora");
    const qlonglong measurement = f.storeMeasurement(car, results);
    // The fixture holds one car and one measurement, so an id raised by 100 meets no row.
    QVERIFY(f.run(ReportManager::USB, {{carRow ? car : car + 100, measurementRow ? measurement : measurement + 100}}));
    QCOMPARE(f.finished(), QList<int>{code});
    QCOMPARE(f.manager->getReportResultMessage(code), kPrefix + message);
    QVERIFY(f.files("/mnt/usb").isEmpty());
}

// No stick is inserted. The first report meets that and ends the run, so two queued pairs give one
// code 3 and not two.
void TestReportManager::missingStickEndsRunAndDropsQueue()
{
    ReportFixture f;
    QVERIFY(f.ok());
    const qlonglong car = f.storeCar("Emil");
    const qlonglong first = f.storeMeasurement(car);
    const qlonglong second = f.storeMeasurement(car);
    const qlonglong third = f.storeMeasurement(car);

    QVERIFY(f.run(ReportManager::USB, {{car, first}, {car, second}}));
    QCOMPARE(f.finished(), QList<int>{3});
    QCOMPARE(f.manager->getReportResultMessage(3), kPrefix + "Zugriff auf USB-Stick nicht möglich.");

    // The pair left over from the failed run is not deleted along.
    QVERIFY(f.run(ReportManager::Delete, {{car, third}}));
    // The 3 is from the first run, the 2 from the deletion.
    QCOMPARE(f.finished(), (QList<int>{3, 2}));
    // Had the second pair stayed queued, the deletion run would have taken that measurement too.
    QCOMPARE(vyx::test::rows(HistoryDatabase::database(), "SELECT id FROM measurements ORDER BY id"),
             (QStringList{QString::number(first), QString::number(second)}));
}

void TestReportManager::deleteRun()
{
    ReportFixture f;
    QVERIFY(f.ok());
    const qlonglong car = f.storeCar("Frida");
    const qlonglong first = f.storeMeasurement(car);
    const qlonglong second = f.storeMeasurement(car);
    const qlonglong kept = f.storeMeasurement(car);

    QVERIFY(f.run(ReportManager::Delete, {{car, first}, {car, second}}));
    // A deletion reports the index of each pair before it is handled: 0, then 1.
    QCOMPARE(f.progress(), (QList<int>{0, 1}));
    QCOMPARE(f.finished(), QList<int>{2});
    QCOMPARE(f.manager->getReportResultMessage(2), QString("Reporte erfolgreich gelöscht."));
    QCOMPARE(vyx::test::rows(HistoryDatabase::database(), "SELECT id FROM measurements"),
             QStringList{QString::number(kept)});
    // These four rows belong to the kept measurement; the result rows of the two deleted ones went
    // with them.
    QCOMPARE(count("SELECT count(*) FROM measure_results"), 4);

    // Removing the owner takes the remaining measurement and the car's history row along, so
    // nothing is left that points to a missing car.
    f.manager->deleteCarOwner(car);
    QCOMPARE(count("SELECT count(*) FROM measurements"), 0);
    QCOMPARE(HistoryDatabase::countCarHistory(), 0);
}

// One refused delete fails the run, and the run's transaction keeps every
// report it held.
void TestReportManager::refusedDeleteFailsTheRun()
{
    ReportFixture f;
    QVERIFY(f.ok());
    const qlonglong car = f.storeCar("Greta");
    const qlonglong first = f.storeMeasurement(car);
    const qlonglong refused = f.storeMeasurement(car);
    // The trigger refuses one id only. The pair before it is deleted without trouble, so its
    // survival at the end shows that the whole run was rolled back and not just the refused
    // statement.
    QSqlQuery trigger(HistoryDatabase::database());
    QVERIFY(trigger.exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON measurements WHEN old.id = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(refused)));

    // The order matters: with the refused pair first, the other might never have been tried, and
    // its survival would say nothing about the rollback.
    QVERIFY(f.run(ReportManager::Delete, {{car, first}, {car, refused}}));
    QCOMPARE(f.finished(), QList<int>{14});
    QCOMPARE(vyx::test::rows(HistoryDatabase::database(), "SELECT id FROM measurements ORDER BY id"),
             (QStringList{QString::number(first), QString::number(refused)}));
    QVERIFY(trigger.exec("DROP TRIGGER refuse"));
}

// Cancelling in USB mode must leave the queue alone.
void TestReportManager::cancelOnlyInMailMode()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Gustav");
    const qlonglong measurement = f.storeMeasurement(car);
    f.manager->setManagerMode(ReportManager::USB);
    // The pair is queued by hand so that the cancel meets a filled queue. The run below adds none,
    // so the one file it writes can only come from this pair.
    f.manager->addMeasurement(car, measurement);
    f.manager->cancelReportGeneration();
    QVERIFY(f.run(ReportManager::USB, {}));
    QCOMPARE(f.finished(), QList<int>{0});
    QCOMPARE(f.files("/mnt/usb").size(), 1);
}

// A call while a job draws joins its run: the count grows by the pairs added
// since, the run keeps its mode, and the mode set meanwhile is the next run's.
void TestReportManager::callDuringRunJoinsIt()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Hanna");
    const qlonglong first = f.storeMeasurement(car);
    const qlonglong second = f.storeMeasurement(car);
    const qlonglong third = f.storeMeasurement(car);
    f.manager->setManagerMode(ReportManager::USB);
    f.manager->addMeasurement(car, first);
    // From here to the second processMeasurements nothing waits, because the test counts on the
    // first job being still open when the second call comes.
    f.manager->processMeasurements();
    // Mail is set while the USB run is open. If the run took it over, the reports would not reach
    // the stick and the code would not be 0.
    f.manager->setManagerMode(ReportManager::Mail);
    f.manager->addMeasurement(car, second);
    f.manager->addMeasurement(car, third);
    f.manager->processMeasurements();
    // One pair from the first call and two from the second.
    QCOMPARE(f.manager->numReports(), 3u);
    QVERIFY(QTest::qWaitFor([&] { return !f.finished().isEmpty(); }, 60000));
    // The extra wait gives a second finished signal time to show up; the joined call must not
    // announce an end of its own.
    QTest::qWait(100);
    QCOMPARE(f.finished(), QList<int>{0});
    QCOMPARE(f.progress(), (QList<int>{0, 1, 2}));
    QCOMPARE(f.manager->getReportResultMessage(0),
             QString("3 von 3 Reporte erfolgreich generiert und auf USB-Stick gespeichert."));

    // The next run mails: without a recipient it ends before drawing.
    QCOMPARE(f.manager->managerMode(), ReportManager::Mail);
    f.manager->addMeasurement(car, first);
    f.manager->processMeasurements();
    // The list already holds the 0 of the USB run, so the second entry marks the end of this one.
    QVERIFY(QTest::qWaitFor([&] { return f.finished().size() == 2; }, 60000));
    QCOMPARE(f.finished().last(), 11);
}

// Drawn under another name and renamed: the report's own name never holds a
// partial file, and nothing else is left on the stick.
void TestReportManager::stickReportAppearsWhole()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Lena");
    const qlonglong measurement = f.storeMeasurement(car);
    const QString name = "Lena_" + fileTime(measurement) + ".pdf";

    // The watch must exist before the run, or early events would be missed. Non-blocking mode lets
    // the reading loop below end once no event is left instead of waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // A failing check returns from the function, so closing is left to the guard.
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, f.root().file("/mnt/usb").c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) >= 0);
    QVERIFY(f.run(ReportManager::USB, {{car, measurement}}));
    QCOMPARE(f.finished(), QList<int>{0});
    QCOMPARE(f.files("/mnt/usb"), QStringList{name});

    QStringList events; // "kind name" of everything that happened in the folder
    // The records are read in place through a cast, so the buffer needs the alignment of the event
    // structure.
    alignas(inotify_event) char buffer[64 * 1024];
    // One read returns several whole events. It gives -1 when the queue is empty, which ends the
    // loop.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            const QString kind = event->mask & IN_MOVED_TO ? "moved" : event->mask & IN_CREATE ? "created" : "written";
            // An event without a name has a length of 0, and there is no text to read behind it.
            if (event->len > 0)
                events << kind + " " + QString::fromUtf8(event->name);
            // Records differ in size: len counts the name with its padding, so the next one starts
            // after the header plus len. Stepping by the header alone would land inside a name.
            p += sizeof(inotify_event) + event->len;
        }
    }
    // On failure the whole list of events is printed, as the final content of the folder would not
    // show what went wrong.
    QVERIFY2(events.contains("moved " + name), qPrintable(events.join(", ")));
    QVERIFY2(!events.contains("created " + name) && !events.contains("written " + name), qPrintable(events.join(", ")));
}

void TestReportManager::cutWriteLeavesNoReport_data()
{
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged"); // a system log line, "" for none checked

    QTest::newRow("stick full") << false << 14 << "Fehler bei Erzeugung des Reports." << "";
    // The %1 is filled in by the test, because the time in the name is known only after the
    // measurement is stored.
    QTest::newRow("stick pulled") << true << 3 << "Zugriff auf USB-Stick nicht möglich."
                                  << "Failed to create Report Mia_%1.pdf, usb stick missing.";
}

// The stick refuses the rest of the file: the run fails, and neither the
// report's name nor the partial file stays. A stick still there (full) is
// the report's failure, a stick gone the stick's.
void TestReportManager::cutWriteLeavesNoReport()
{
    QFETCH(bool, pulled);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, logged);

    // Lines from earlier tests would upset the count of exactly one at the end.
    vyx::test::LogCapture::clear();
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Mia");
    const qlonglong measurement = f.storeMeasurement(car);

    bool ended = false;
    // A cut write must fail, not end the process; restored after the pipe goes.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    // Locals are destroyed in reverse order, so the cut must stay declared below this guard for
    // its pipe to close while the signal is still ignored.
    const auto restore = qScopeGuard([oldPipeHandler] { std::signal(SIGPIPE, oldPipeHandler); });
    // Kept to the end: the report's own removal of its partial file is checked.
    std::optional<vyx::test::WriteCut> write;
    if (pulled) {
        // The write waits half done until the stick is gone.
        write.emplace(f.root().file("/mnt/usb/.Mia_" + fileTime(measurement).toStdString() + ".pdf.part"));
        QVERIFY(write->ok());
        f.manager->setManagerMode(ReportManager::USB);
        f.manager->addMeasurement(car, measurement);
        f.manager->processMeasurements();
        // The stick may go only once the file is being written. Removed earlier, it would be
        // missed at the start, which is the case missingStickEndsRunAndDropsQueue covers.
        QVERIFY(QTest::qWaitFor([&] { return write->writing(); }, 60000));
        // The device file tells whether a stick is there. It has to vanish before the cut, so that
        // the manager finds it gone when it looks into the failed write.
        QVERIFY(QFile::remove(QString::fromStdString(f.root().file("/dev/sda1"))));
        write->cut();
        ended = QTest::qWaitFor([&] { return !f.finished().isEmpty(); }, 60000);
    } else {
        // Writes beyond 1 KiB fail with EFBIG instead of ending the process.
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // The signal's default action ends the process, so it is ignored before the limit is
        // lowered.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = before;
        // Only the soft limit changes. The hard limit stays, so the old value can be set again
        // without special rights.
        cut.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &cut), 0);
        // The result is kept, not checked here: a failing check would return with the limit still
        // on. The limit holds for every file the process writes, which is why the car and the
        // measurement are stored before it.
        ended = f.run(ReportManager::USB, {{car, measurement}});
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }

    QVERIFY(ended);
    QCOMPARE(f.finished(), QList<int>{code});
    QCOMPARE(f.manager->getReportResultMessage(code), kPrefix + message);
    QCOMPARE(f.files("/mnt/usb"), QStringList());
    if (!logged.isEmpty())
        QCOMPARE(vyx::test::LogCapture::count(logged.arg(fileTime(measurement)).toStdString()), 1);
}

// A hundred reports go in one transaction: the screen is held far less than
// the card's sync for each row would hold it.
void TestReportManager::deletingHundredKeepsScreenAnswering()
{
    ReportFixture f;
    QVERIFY(f.ok());
    const qlonglong car = f.storeCar("Nora");
    // It has no result rows, so after the run the results table must be completely empty.
    const qlonglong kept = f.storeMeasurement(car, false);
    Pairs pairs;
    QList<int> indexes;
    for (int k = 0; k < 100; ++k) {
        pairs << qMakePair(car, f.storeMeasurement(car));
        indexes << k;
    }
    // Storing commits as well, so the counter is read after the last measurement is stored.
    const quint32 commitsBefore = historyCommits();
    vyx::test::LatencyProbe probe;
    probe.start();
    QVERIFY(f.run(ReportManager::Delete, pairs));
    // A few more periods let the probe tick again after the run, so that a stall at its very end
    // is still measured.
    QTest::qWait(3 * vyx::test::LatencyProbe::kPeriodMs);
    probe.stop();
    QCOMPARE(f.finished(), QList<int>{2});
    // One progress signal for each pair, 0 to 99, although they share one transaction.
    QCOMPARE(f.progress(), indexes);
    QCOMPARE(vyx::test::rows(HistoryDatabase::database(), "SELECT id FROM measurements"),
             QStringList{QString::number(kept)});
    QCOMPARE(count("SELECT count(*) FROM measure_results"), 0);
    // One commit, so one wait for the card: its time, unlike the run's, does
    // not shrink with a fast disk or grow with a busy machine.
    QCOMPARE(historyCommits() - commitsBefore, 1u);
    // The run itself takes the thread; a freeze would hold it for seconds.
    QVERIFY2(probe.worstStallMs() < 1000, qPrintable(QString("GUI thread stalled %1 ms").arg(probe.worstStallMs())));
}

// The job reads the manager and what it borrows: the manager waits for it.
void TestReportManager::destroyedWhileJobRuns()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    const qlonglong car = f.storeCar("Ina");
    const qlonglong measurement = f.storeMeasurement(car);
    f.manager->setManagerMode(ReportManager::USB);
    f.manager->addMeasurement(car, measurement);
    f.manager->processMeasurements();
    // The manager is destroyed while its job may still be drawing. The next line finds the
    // finished file without any wait, so the destructor must have held on until the job was done.
    f.manager.reset();
    QCOMPARE(f.files("/mnt/usb").size(), 1);
    // A manager destroyed in mid-run announces no end.
    QVERIFY(f.finished().isEmpty());
}

void TestReportManager::fileName_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("name");

    QTest::newRow("two words") << "Max Muster" << "Max_Muster_08-12-2026_14-05.pdf";
    // The separator stays even without a customer, so the name starts with an underscore.
    QTest::newRow("empty") << "" << "_08-12-2026_14-05.pdf";
    // The slashes and the space become one underscore each, giving A_B_.._x. The dots may stay:
    // without a slash beside them they lead to no parent folder.
    QTest::newRow("folders") << "A/B ../x" << "A_B_.._x_08-12-2026_14-05.pdf";
    // These characters are refused by the file systems common on USB sticks; each is replaced
    // singly.
    QTest::newRow("file-system characters") << "a\\b:c*d?e\"f<g>h|i" << "a_b_c_d_e_f_g_h_i_08-12-2026_14-05.pdf";
    QTest::newRow("control characters") << "a\nb\tc" << "a_b_c_08-12-2026_14-05.pdf";
    // Letters beyond ASCII are kept, so the replacement must not be narrowed to a list of plain
    // letters.
    QTest::newRow("umlauts stay") << "Müller-Lüdenscheidt" << "Müller-Lüdenscheidt_08-12-2026_14-05.pdf";
}

void TestReportManager::fileName()
{
    QFETCH(QString, customer);
    QFETCH(QString, name);
    // The 30 seconds do not appear: 8 December 2026, 14:05:30 gives 08-12-2026_14-05.
    QCOMPARE(ReportManager::reportFileName(customer, QDateTime(QDate(2026, 12, 8), QTime(14, 5, 30))), name);
}

void TestReportManager::unsafeCustomerStaysInStickFolder()
{
    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    // With this folder in place the slash in the customer's name would have a real folder to lead
    // into; it has to stay empty.
    f.root().mkdir("/mnt/usb/A");
    const qlonglong car = f.storeCar("A/B ../x");
    const qlonglong measurement = f.storeMeasurement(car);
    QVERIFY(f.run(ReportManager::USB, {{car, measurement}}));
    QCOMPARE(f.finished(), QList<int>{0});
    QCOMPARE(f.files("/mnt/usb"), (QStringList{"A", "A_B_.._x_" + fileTime(measurement) + ".pdf"}));
    QVERIFY(f.files("/mnt/usb/A").isEmpty());
}

void TestReportManager::folderAtReportPath_data()
{
    // The mode travels as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folder");

    QTest::newRow("stick") << int(ReportManager::USB) << "/mnt/usb/";
    QTest::newRow("mail") << int(ReportManager::Mail) << "/tmp/";
}

// The report cannot be written: code 14, and no mail goes out.
void TestReportManager::folderAtReportPath()
{
    QFETCH(int, mode);
    QFETCH(QString, folder);

    ReportFixture f;
    QVERIFY(f.ok());
    f.insertStick();
    installRecordingMailScripts(f);
    // A valid recipient takes the mail row past the address check, which would end it with code 11
    // before anything is drawn.
    f.settings.setMailRecipient("werkstatt@example.org");
    const qlonglong car = f.storeCar("Ida");
    const qlonglong measurement = f.storeMeasurement(car);
    // A folder already bears the report's exact name, so no file can be created there or renamed
    // onto it.
    f.root().mkdir((folder + "Ida_" + fileTime(measurement) + ".pdf").toStdString());
    QVERIFY(f.run(ReportManager::ReportManagerModus(mode), {{car, measurement}}));
    QCOMPARE(f.finished(), QList<int>{14});
    QCOMPARE(f.manager->getReportResultMessage(14), kPrefix + "Fehler bei Erzeugung des Reports.");
    QVERIFY(!QFile::exists(QString::fromStdString(f.root().file("/mail-runs"))));
}

void TestReportManager::invalidRecipientDrawsNothing()
{
    ReportFixture f;
    QVERIFY(f.ok());
    installRecordingMailScripts(f);
    // The folder exists beforehand, so an empty listing means that nothing was drawn and not that
    // the folder is missing.
    f.root().mkdir("/tmp");
    const qlonglong car = f.storeCar("Jan");
    const qlonglong measurement = f.storeMeasurement(car);
    // An unset recipient and a malformed one end alike, with 11 and not 10.
    for (const QString &recipient : {QString(), QString("no address")}) {
        f.settings.setMailRecipient(recipient);
        QVERIFY(f.run(ReportManager::Mail, {{car, measurement}}));
        // Each pass adds one code to the list, so the last is this pass's.
        QCOMPARE(f.finished().last(), 11);
    }
    QCOMPARE(f.manager->getReportResultMessage(11), kPrefix + "Die angegebene Empfängeradresse ist ungültig.");
    QVERIFY(f.files("/tmp").isEmpty());
    QVERIFY(!QFile::exists(QString::fromStdString(f.root().file("/mail-runs"))));
}

void TestReportManager::mailResults_data()
{
    QTest::addColumn<int>("mailResult");
    QTest::addColumn<int>("code");

    // Results 1 to 7 are shifted by 6, so 1 gives 7 and 7 gives 13, while success maps to 1. The
    // -1 shows that a value outside the range gets the general error 14 and not 5, as the bare
    // shift would make it.
    const int table[][2] = {{0, 1}, {1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11}, {6, 12}, {7, 13}, {8, 14}, {-1, 14}};
    for (const auto &row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

void TestReportManager::mailResults()
{
    QFETCH(int, mailResult);
    QFETCH(int, code);
    QCOMPARE(int(ReportManager::mailErrorToReportError(mailResult)), code);
}

void TestReportManager::messages_data()
{
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString error = kPrefix + "Fehler bei Erzeugung des Reports.";
    const QString mail = kPrefix + "Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die "
                                   "manuellen Server-Einstellungen.";
    const QString registered = kPrefix + "Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an "
                                         "das Technische Callcenter von Varnel Ostrig.";
    const QString authorised = kPrefix + "Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des "
                                         "Datums und der Uhrzeit. Wenn das Problem erneut auftritt, wenden Sie sich "
                                         "bitte an das Technische Callcenter.";
    // n = 1 and n = 3 (no report of the three done).
    const struct
    {
        // The texts for one and for three reports differ for codes 0, 1, 2 and 13 only. The
        // unknown code 99 gets the general error text.
        int code;
        QString one;
        QString three;
    } rows[] = {
        {0, "Report erfolgreich generiert und auf USB-Stick gespeichert.",
         "0 von 3 Reporte erfolgreich generiert und auf USB-Stick gespeichert."},
        {1, "Report erfolgreich generiert und per E-Mail gesendet.",
         "0 von 3 Reporte erfolgreich generiert und per E-Mail gesendet."},
        {2, "Report erfolgreich gelöscht.", "Reporte erfolgreich gelöscht."},
        {3, kPrefix + "Zugriff auf USB-Stick nicht möglich.", kPrefix + "Zugriff auf USB-Stick nicht möglich."},
        {4, error, error},
        {5, error, error},
        {6, kPrefix + "Keine Messung vorhanden.", kPrefix + "Keine Messung vorhanden."},
        {7, mail, mail},
        {8, registered, registered},
        {9, authorised, authorised},
        {10, kPrefix + "Bitte geben Sie eine gültige Empfängeradresse an.",
         kPrefix + "Bitte geben Sie eine gültige Empfängeradresse an."},
        {11, kPrefix + "Die angegebene Empfängeradresse ist ungültig.",
         kPrefix + "Die angegebene Empfängeradresse ist ungültig."},
        {12, kPrefix + "Der E-Mail-Service ist momentan nicht verfügbar.",
         kPrefix + "Der E-Mail-Service ist momentan nicht verfügbar."},
        {13, kPrefix + "Der Versand per E-Mail wurde abgebrochen.",
         "Das Versenden der E-Mail wurde abgebrochen. Es wurden 0 von 3 Reporte gesendet."},
        {14, error, error},
        {99, error, error},
    };
    // Each entry becomes two test rows, one with a single report and one with three.
    for (const auto &row : rows) {
        QTest::addRow("%d of 1", row.code) << 1 << row.code << row.one;
        QTest::addRow("%d of 3", row.code) << 3 << row.code << row.three;
    }
}

void TestReportManager::messages()
{
    QFETCH(int, reports);
    QFETCH(int, code);
    QFETCH(QString, message);

    // A deletion run of `reports` sets n, with i = 0.
    ReportFixture f;
    QVERIFY(f.ok());
    const qlonglong car = f.storeCar("Karl");
    // A deletion needs no results, so none are stored.
    const qlonglong measurement = f.storeMeasurement(car, false);
    // The same pair is queued several times, since the total counts queued pairs and not different
    // measurements: three times one measurement gives numReports 3.
    Pairs pairs;
    for (int k = 0; k < reports; ++k)
        pairs << qMakePair(car, measurement);
    QVERIFY(f.run(ReportManager::Delete, pairs));
    QCOMPARE(f.manager->numReports(), uint(reports));
    // The text follows from the code passed in and the counts of the last run, so every code can
    // be asked for after a plain deletion.
    QCOMPARE(f.manager->getReportResultMessage(code), message);
}

QTEST_MAIN(TestReportManager)
#include "test_reportmanager.moc"
