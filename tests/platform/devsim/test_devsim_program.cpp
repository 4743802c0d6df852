// The program vyx-devsim beside a broker process: the control socket and
// ctl's exit codes, the event-log file, scenario order and delays read from
// the log's ms stamps, a refused scenario file, a control path too long for a
// Unix socket, and the end when the broker is killed.

#include "serverprocess.h"
#include "temproot.h"

#include <QTest>

namespace {

// Exit code and standard output of one ctl run. The tests below expect 0 for an accepted command,
// 1 for a refused one and 2 when no simulator is running.
struct Ctl
{
    int code;
    QString out;
};

// The "SEQ MS" of the first log line containing `text`, or -1.
qint64 stampOf(const QStringList &lines, const QString &text)
{
    // Field 1, counted from 0, is the ms stamp, so a line "12 3450 out ..." gives 3450 and the
    // sequence number is skipped.
    for (const QString &line : lines) {
        if (line.contains(text))
            return line.section(' ', 1, 1).toLongLong();
    }
    return -1;
}

} // namespace

class TestDevSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlSocketAndExitCodes();
    void scenarioOrderAndDelays();
    void refusedScenarioFile();
    void tooLongControlPath();
    void brokerKilled();

private:
    bool startSimulator(const QStringList &arguments = {});
    Ctl ctl(const QStringList &words);

    std::unique_ptr<vyx::test::TempRoot> m_root;
    QProcessEnvironment m_env;
    vyx::test::ServerProcess m_broker;
    vyx::test::ServerProcess m_sim;
    QString m_eventLog;
};

void TestDevSimProgram::init()
{
    m_root = std::make_unique<vyx::test::TempRoot>();
    m_root->mkdir("/run");
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("QUORIX_SOCKET", QString::fromStdString(m_root->file("/run/quorix.sock")));
    m_env.remove("VYX_DEVSIM_SOCKET");   // the device path below VYX_ROOT
    m_eventLog = QString::fromStdString(m_root->file("/events.log"));
    m_broker.setProcessEnvironment(m_env);
    m_broker.start(BROKER_PROGRAM, QStringList());
    QVERIFY(m_broker.waitForStarted());
    // A started process is not yet a listening one. The simulator ends when it finds no broker, so
    // each test begins only once the broker's socket file exists.
    QTRY_VERIFY(QFile::exists(m_env.value("QUORIX_SOCKET")));
}

void TestDevSimProgram::cleanup()
{
    // The simulator goes first: with the broker gone it would end by itself with an error.
    // Programs a test has already ended are skipped, and the root goes last because the sockets
    // and the log lie in it.
    for (QProcess *p : {&m_sim, &m_broker}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            p->waitForFinished(3000);
        }
    }
    m_root.reset();
}

bool TestDevSimProgram::startSimulator(const QStringList &arguments)
{
    m_sim.setProcessEnvironment(m_env);
    m_sim.start(DEVSIM_PROGRAM, QStringList{"--event-log", m_eventLog} + arguments);
    if (!m_sim.waitForStarted())
        return false;
    // Waits up to 100 * 50 ms = 5 s for the control socket, the sign that ctl can connect. A
    // program that ends early stops the wait at once.
    for (int i = 0; i < 100; ++i) {
        // Any file at this path counts, so a second start in one test relies on the first run
        // having removed its socket.
        if (QFile::exists(QString::fromStdString(m_root->file("/run/devsim.sock"))))
            return true;
        if (m_sim.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

Ctl TestDevSimProgram::ctl(const QStringList &words)
{
    QProcess p;
    // The same environment as the simulator's, so both work out the same control socket path.
    p.setProcessEnvironment(m_env);
    p.start(DEVSIM_PROGRAM, QStringList{"ctl"} + words);
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

void TestDevSimProgram::controlSocketAndExitCodes()
{
    // Nothing listens yet, which ctl reports by a code of its own, apart from the 1 of a refused
    // command.
    QCOMPARE(ctl({"status"}).code, 2);
    QVERIFY(startSimulator({"--roles", "sc,vw"}));
    const Ctl status = ctl({"status"});
    QCOMPARE(status.code, 0);
    QVERIFY2(status.out.startsWith("OK sc: state=3 "), qPrintable(status.out));
    QVERIFY(status.out.contains("battery: off"));
    QCOMPARE(ctl({"role", "sc", "sideways"}).code, 1);
    QCOMPARE(ctl({"state", "4"}).out, QString("OK\n"));

    const Ctl events = ctl({"events"});
    QCOMPARE(events.code, 0);
    QStringList lines = events.out.split('\n', Qt::SkipEmptyParts);
    // The reply opens with the number of events, which is compared with the lines left once this
    // head is taken off.
    const QString head = lines.takeFirst();
    QCOMPARE(head, QString("OK %1").arg(lines.size()));
    // The state goes out as a 4-byte little-endian number: 4 becomes 04000000.
    QVERIFY(lines.join('\n').contains("out 32/1 4 04000000"));
    // The file holds the same lines.
    QFile file(m_eventLog);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Equality holds only if nothing is logged between the ctl reply and this read, so keep
    // commands that cause events out of the gap.
    QCOMPARE(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), lines);

    QCOMPARE(ctl({"quit"}).code, 0);
    QVERIFY(m_sim.waitForFinished(5000));
    QCOMPARE(m_sim.exitCode(), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(m_root->file("/run/devsim.sock"))));
}

void TestDevSimProgram::scenarioOrderAndDelays()
{
    QVERIFY(startSimulator({"--roles", "sc"}));
    // Comment and blank lines are no steps, so these five lines make three. Each delay counts from
    // the step before: the last one is due 300 + 200 = 500 ms after the first.
    const QString path = QString::fromStdString(m_root->write("/scenario.txt",
        "# shut-down after some activity\n"
        "+0 state 4\n"
        "\n"
        "+300 critical 32 1\n"
        "+200 state 5\n"));
    QCOMPARE(ctl({"scenario", path}).out, QString("OK 3 steps\n"));
    // Waits for the closing note, so that the lines of all three steps are in the log before their
    // stamps are read.
    QTRY_VERIFY_WITH_TIMEOUT(ctl({"events"}).out.contains("note scenario " + path + " done"), 5000);
    const QStringList lines = ctl({"events"}).out.split('\n');
    const qint64 first = stampOf(lines, "out 32/1 4 04000000");
    // "critical 32 1" is sent as two 16-bit little-endian numbers, 2000 and 0100.
    const qint64 second = stampOf(lines, "out 32/37 4 20000100");
    const qint64 third = stampOf(lines, "out 32/1 4 05000000");
    QVERIFY(first >= 0);
    // Only lower bounds, since a busy machine may stretch a delay but not shorten it. A missing
    // line gives -1 and makes the difference negative, so it fails here too.
    QVERIFY2(second - first >= 300, qPrintable(lines.join('\n')));
    QVERIFY2(third - second >= 200, qPrintable(lines.join('\n')));

    // A built-in one, faster.
    QCOMPARE(ctl({"role", "battery", "on"}).code, 0);
    QCOMPARE(ctl({"scenario", "low-battery", "speed=100"}).code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(ctl({"events"}).out.contains("note scenario low-battery done"), 5000);
    QVERIFY(ctl({"status"}).out.contains("level=40 charge=1"));
}

void TestDevSimProgram::refusedScenarioFile()
{
    QVERIFY(startSimulator({"--roles", "sc,battery"}));
    const QString path = QString::fromStdString(m_root->write("/bad.txt",
        "+0 state 4\n"
        "# fine so far\n"
        "+100 battery level=999\n"));
    const Ctl reply = ctl({"scenario", path});
    QCOMPARE(reply.code, 1);
    QVERIFY2(reply.out.startsWith("ERR " + path + " line 3: level"), qPrintable(reply.out));
    QVERIFY(!ctl({"events"}).out.contains("out 32/1"));
    m_root->write("/bad.txt", "100 state 4\n");
    QVERIFY(ctl({"scenario", path}).out.contains("line 1: expected +MS COMMAND"));
}

void TestDevSimProgram::tooLongControlPath()
{
    m_sim.setProcessEnvironment(m_env);
    // 5 + 120 + 5 = 130 characters, more than the 107 bytes a Unix socket path can hold on Linux.
    m_sim.start(DEVSIM_PROGRAM, {"--control", "/tmp/" + QString(120, 'c') + ".sock"});
    QVERIFY(m_sim.waitForFinished(5000));
    QCOMPARE(m_sim.exitCode(), 1);
    QVERIFY(QString::fromUtf8(m_sim.readAllStandardError()).contains("control socket path"));
}

void TestDevSimProgram::brokerKilled()
{
    QVERIFY(startSimulator());
    // A killed broker cannot say goodbye; the simulator has only the closed connection to go by,
    // and must end within 3 s with code 1 and a single line of error text.
    m_broker.kill();
    QVERIFY(m_broker.waitForFinished(3000));
    QVERIFY(m_sim.waitForFinished(3000));
    QCOMPARE(m_sim.exitCode(), 1);
    const QStringList err = QString::fromUtf8(m_sim.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 1);
    QVERIFY(err[0].startsWith("vyx-devsim: "));
    // Without a broker the program does not start at all.
    QVERIFY(!startSimulator());
    QCOMPARE(m_sim.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestDevSimProgram)
#include "test_devsim_program.moc"
